/*
 * Names actions for messages, passes rows to the shared table and reads them back, and waits on a
 * probe's counters.
 */
#include "reentry/ReentryTable.h"

#include "Eventually.h"
#include "RowTable.h"

namespace zeqtest::reentry {

const char* ActionName(Action action)
{
    switch (action) {
    case Action::DropLastReference:
        return "DropLastReference";
    case Action::UnInit:
        return "UnInit";
    case Action::Stop:
        return "Stop";
    case Action::RemoveSelf:
        return "RemoveSelf";
    case Action::Getter:
        return "Getter";
    case Action::Setter:
        return "Setter";
    }
    return "?";
}

bool Register(Row row) { return RegisterTableRow(std::move(row)); }

const std::vector<Row>& Rows() { return TableRows<Row>(); }

bool Probe::WaitActedAndReturned() const
{
    // Quiet alone is not enough: it also holds before the first call, when both counts are 0.
    return Eventually([this] { return acted.load() && returned.load() > 0 && Quiet(); });
}

} // namespace zeqtest::reentry
