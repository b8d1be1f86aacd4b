#pragma once

#include <string>

namespace visitorserver {

// The template-test table: rows of one text column, Name.
class TestSession {
public:
    // Stores `text` (bound, never part of the statement text) as a new row of table Test.
    // False when the row was not stored.
    [[nodiscard]] static bool insert(const std::string& text);
};

}  // namespace visitorserver
