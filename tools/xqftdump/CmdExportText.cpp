// export-text FILE OUT.txt: the text export of every frame, as the viewer writes it.
#include "DumpCommand.h"

#if __has_include("TraceExport.h")
#include "CmdExportLoad.h"
#include "TraceExport.h"

#include <cstdio>

static int Run(const std::vector<std::string>& args)
{
    // There are two words, FILE and OUT.txt. The statistics RunExport computed are not used by
    // this export.
    return RunExport(args, 2, "usage: xqft-dump export-text FILE OUT.txt\n", [&](CTraceData& trace, CTraceStatistics&) {
        STextExportOptions options;
        // Each call the export cannot process gets one line on standard error, with its name and
        // call number.
        options.callFailed = [](const char* name, uint32_t callNo) {
            fprintf(stderr, "Error processing Call:%s %u\n", name, callNo);
        };
        if (ExportTraceText(&trace, CXQFTString(args[1].c_str()), options))
            return kDumpOk;
        // Any false result from ExportTraceText is reported as a failure to write OUT.txt.
        SayCannotWrite(args[1]);
        return kDumpUsage;
    });
}

XQFT_DUMP_COMMAND("export-text", "FILE OUT.txt", Run);
#endif
