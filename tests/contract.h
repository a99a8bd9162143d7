#pragma once
// The wire contract the tests hold the library to: data/vocabulary.tsv, one
// row per registered field descriptor of the message classes, each cell found
// by its column's name in the table's header. Needs ZV_TEST_DATA, the folder
// of the tests' data files.

#include <cstddef>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zvtest {

struct ContractRow {
    int structId, parentId;
    std::string name;
    int fieldId;
    std::string fieldName;
    int typeCode;
    std::string typeName, descriptionHex;
    double version;
    int firstInt, secondInt;
    std::string validList, boolMap;
    std::string defaultText, keyForm;
};

// The cells of a line, an empty one after a trailing tab included.
inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type tab = line.find('\t', start);
        parts.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// Every row, in the table's order. A line of another number of cells than the
// header, or a header without one of the columns, raises.
inline std::vector<ContractRow> contract() {
    const std::string file = ZV_TEST_DATA "/vocabulary.tsv";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::map<std::string, std::size_t> column;
    std::vector<ContractRow> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = splitTabs(line);
        if (column.empty()) {
            for (std::size_t i = 0; i < cells.size(); ++i) column[cells[i]] = i;
            continue;
        }
        if (cells.size() != column.size()) throw std::runtime_error(file + ": bad line: " + line);
        const auto cell = [&](const char* name) -> const std::string& {
            const auto at = column.find(name);
            if (at == column.end()) throw std::runtime_error(file + ": no column " + name);
            return cells[at->second];
        };
        rows.push_back(
            ContractRow{std::stoi(cell("structId")), std::stoi(cell("parentId")), cell("name"),
                        std::stoi(cell("fieldId")), cell("fieldName"), std::stoi(cell("typeCode")),
                        cell("typeName"), cell("descriptionGbkHex"), std::stod(cell("version")),
                        std::stoi(cell("firstInt")), std::stoi(cell("secondInt")),
                        cell("validList"), cell("boolMap"), cell("default"), cell("keyForm")});
    }
    return rows;
}

}  // namespace zvtest
