#pragma once
// Whether a pass stopped because the trace's file was found cut or changed under it, said then on its
// ERROR line: one failure is said once, whoever meets it after (a command's closing check of the
// captured bytes) says nothing more of it.
class CTraceData;

bool PassSaidFileChange(const CTraceData* trace);
