// The EGL factory rows: a second expansion of EglCalls.def, registered with the loader.
#include "EglFactory.h"

#include "EglRecords.h"

namespace {
using namespace xqft::egl;

constexpr SCallRow kEglRows[] = {
#define XQF_TABLE "EglCalls.def"
#define XQF_TABLE_CLASSES
#include "apicall/TableRows.inc"
};
static_assert(calltable::RowsInOrder(kEglRows), "EglCalls.def: rows out of id or version order");
static_assert(calltable::RowsWithin(kEglRows, 1001, 1200), "EglCalls.def: an id outside 1001-1200");
// The swap that ends every frame, with its image block: the EGL error lies in the call's base.
static_assert(sizeof(CEgl_eglSwapBuffers_v10) == 56, "every frame ends in a swap");

} // namespace

void RegisterEglCalls() { RegisterCallFamily(ECallFamily::Egl, kEglRows); }
