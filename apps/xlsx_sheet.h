// A small writer of .xlsx workbooks (Debian's libxlsxwriter): sheets of a
// header row and rows of numbers and texts. A NaN number is an empty cell.
// The library writes to a file name, so the workbook is built in a private
// scratch file; finish() hands back its bytes, which then go through the
// output guard and writer like every other output.
#pragma once

#include <memory>
#include <string>
#include <vector>

typedef struct lxw_workbook lxw_workbook;

namespace torva_cli {

class XlsxWorkbook {
public:
    // Opens a workbook in a scratch file of its own.
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Adds a sheet (names are cut to the 31 characters a sheet name holds)
    // with a bold, frozen header row; returns its number.
    int add_sheet(const std::string& name, const std::vector<std::string>& header);
    // Cells of row `row` (1-based below the header) of sheet `sheet`.
    void number(int sheet, int row, int col, double value);
    void text(int sheet, int row, int col, const std::string& value);

    // The library's workbook, for writers that lay out sheets of their own;
    // null when the scratch file could not be created.
    lxw_workbook* raw();

    // Writes the workbook and returns its bytes; the scratch file is gone
    // afterwards. False with a message when it cannot be written.
    bool finish(std::string& bytes, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torva_cli
