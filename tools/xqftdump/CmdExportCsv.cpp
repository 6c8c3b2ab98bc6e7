// export-csv FILE FRAMES.csv CALLS.csv: the frame statistics and the per-function call counts.
#include "DumpCommand.h"

#if __has_include("TraceStatistics.h")
#include "CmdExportLoad.h"
#include "TraceStatistics.h"

#include <cstdio>

static int Run(const std::vector<std::string>& args)
{
    // RunExport takes exactly three words (FILE, FRAMES.csv, CALLS.csv), refuses outputs that name
    // the input, and loads the trace and computes its statistics before this lambda runs. A
    // success from the lambda still becomes kDumpMalformed if the file was cut or changed while it
    // was read.
    return RunExport(args, 3, "usage: xqft-dump export-csv FILE FRAMES.csv CALLS.csv\n",
                     [&](CTraceData&, CTraceStatistics& statistics) {
                         // Pass 1 writes the frame summary to FRAMES.csv and pass 2 the call
                         // counts to CALLS.csv. A failed first write returns before CALLS.csv is
                         // tried.
                         for (int i = 1; i <= 2; ++i) {
                             const CXQFTString path(args[size_t(i)].c_str());
                             const bool ok = i == 1 ? statistics.SaveFrameSummary(path)
                                                    : statistics.SaveCallsSummary(path);
                             if (!ok) {
                                 SayCannotWrite(path.CStr());
                                 return kDumpUsage;
                             }
                         }
                         return kDumpOk;
                     });
}

XQFT_DUMP_COMMAND("export-csv", "FILE FRAMES.csv CALLS.csv", Run);
#endif
