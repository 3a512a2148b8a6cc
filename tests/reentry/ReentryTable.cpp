#include "reentry/ReentryTable.h"

#include "Eventually.h"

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

namespace {
std::vector<Row>& Table()
{
    static std::vector<Row> rows;
    return rows;
}
} // namespace

bool Register(Row row)
{
    Table().push_back(std::move(row));
    return true;
}

const std::vector<Row>& Rows() { return Table(); }

bool Probe::WaitActedAndReturned() const
{
    return Eventually([this] { return acted.load() && returned.load() > 0 && Quiet(); });
}

} // namespace zeqtest::reentry
