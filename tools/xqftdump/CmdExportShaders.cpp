// export-shaders FILE DIR: one .vsh or .fsh file per shader source recorded in the trace.
#include "DumpCommand.h"

#if __has_include("TraceExport.h")
#include "CmdExportLoad.h"
#include "TraceExport.h"

#include <cstdio>

static int Run(const std::vector<std::string>& args)
{
    return RunExport(args, 2, "usage: xqft-dump export-shaders FILE DIR\n",
                     [&](CTraceData& trace, CTraceStatistics& statistics) {
                         std::vector<CXQFTString> failed;
                         if (ExportShaders(&trace, *statistics.GetShaderSources(), CXQFTString(args[1].c_str()),
                                           &failed))
                             return kDumpOk;
                         // One failure, one line: a folder that is not there fails every file.
                         if (failed.size() == 1)
                             SayCannotWrite(failed[0].CStr());
                         else if (!failed.empty())
                             SayCannotWriteFiles(failed.size(), "shader files", args[1], failed[0].CStr());
                         else
                             fprintf(stderr, "ERROR: cannot write into %s\n", PathText(args[1]).c_str());
                         return kDumpUsage;
                     });
}

XQFT_DUMP_COMMAND("export-shaders", "FILE DIR", Run);
#endif
