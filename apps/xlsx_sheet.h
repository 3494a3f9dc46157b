// A small writer of .xlsx workbooks (Debian's libxlsxwriter): sheets of a
// header row and rows of numbers and texts. A NaN number is an empty cell.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace torva_cli {

class XlsxWorkbook {
public:
    // Opens a workbook to be written to `path` when closed.
    explicit XlsxWorkbook(const std::string& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Adds a sheet (names are cut to the 31 characters a sheet name holds)
    // with a bold, frozen header row; returns its number.
    int add_sheet(const std::string& name, const std::vector<std::string>& header);
    // Cells of row `row` (1-based below the header) of sheet `sheet`.
    void number(int sheet, int row, int col, double value);
    void text(int sheet, int row, int col, const std::string& value);

    // Writes the file; false with a message when it cannot be written.
    bool close(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torva_cli
