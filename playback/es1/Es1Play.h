#pragma once
// What the files of the ES 1.1 player share: the call being replayed and how handlers end and refuse.
#include "PlayCase.h"
#include "PlayRows.h"
#include "Playback.h"
#include "Refusal.h"
#include "host/HostInt.h"
#include "host/HostTables.h"

#include "Es1Records.h"

#include <cstdint>

// glDrawElements' indices (playrows::SIndicesListed).
template <>
struct playrows::TListedItem<xqft::es1::SEs1DrawIndices> : playrows::SIndicesListed
{
};
template <bool Second>
struct playrows::TItemRead<xqft::es1::SEs1DrawIndices, Second> : playrows::TIndicesRead<Second>
{
};

namespace es1play {

using SPlay = TPlay<SEs1Host>;

using Handler = EEnd (*)(SPlay&);

// A call whose host entry point the host library lacks: nothing is called, a warning, result 1.
EEnd Missing(SPlay& p);

// To be called whenever the contents of an ES 1.1 buffer on the host may have changed (data, part
// of it, deletion, a restore): the draws' checks read element buffers again (BufferContentsChanged).
void Es1BufferContentsChanged();

// Switches a capability on the host. Mesa holds a glMaterial and a glColor back until its next
// flush and then applies the material after the colour: colour material switched on between them,
// with no draw to flush (one left unsent, or a restore), would keep the material where GL takes the
// colour. Asking for the colour first flushes both in their order.
void Es1Enable(SEs1Host& gl, uint32_t cap);

// The client-array calls and the draws (Es1ClientArrays.cpp).
EEnd ColorPointer(SPlay& p);
EEnd NormalPointer(SPlay& p);
EEnd TexCoordPointer(SPlay& p);
EEnd VertexPointer(SPlay& p);
EEnd PointSizePointer(SPlay& p);
EEnd DrawArrays(SPlay& p);
EEnd DrawElements(SPlay& p);

} // namespace es1play
