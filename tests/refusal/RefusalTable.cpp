#include "refusal/RefusalTable.h"

#include "RowTable.h"

namespace zeqtest::refusal {

const char* WayName(Way way)
{
    switch (way) {
    case Way::Remove:
        return "Remove";
    case Way::Stop:
        return "Stop";
    case Way::UnInit:
        return "UnInit";
    case Way::LastRelease:
        return "LastRelease";
    }
    return "?";
}

bool Register(Row row) { return RegisterTableRow(std::move(row)); }

const std::vector<Row>& Rows() { return TableRows<Row>(); }

} // namespace zeqtest::refusal
