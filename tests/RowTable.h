#pragma once
// What the class tables (re-entry, refusal) share: rows that register
// themselves from static initialisers in the files of their areas, and test
// names made of the rows' texts.
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace zeqtest {

// The rows of one table, in the order they registered.
template <class Row>
std::vector<Row>& TableRows()
{
    static std::vector<Row> rows;
    return rows;
}

// Adds a row; true, so that a row can register from a static initialiser.
template <class Row>
bool RegisterTableRow(Row row)
{
    TableRows<Row>().push_back(std::move(row));
    return true;
}

// `text` as a test name: every character but letters and digits becomes '_'.
inline std::string TestIdentifier(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

} // namespace zeqtest
