/*
 * Builds the list of ES 2.0 state queries from the field definitions once, on first call, in the
 * order OrderedQueries gives.
 */
#include "Es2StateQueries.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace {
using statequeries::One;
using statequeries::Values;
} // namespace

const std::vector<SStateQuery>& Es2StateQueries()
{
    using State = SEs2State;
    static const std::vector<SStateQuery> queries = OrderedQueries<State>({
#include "QueryParts.h"
#include "state/Es2Fields.def"
    });
    return queries;
}
