/*
 * Builds an .xlsx workbook with libxlsxwriter in a scratch file, then hands back that file's
 * bytes. The constructor opens the library workbook and a bold format. add_sheet returns sheet
 * indexes that number and text take. finish closes the workbook, reads the bytes and removes the
 * scratch file; the destructor closes and removes whatever finish left.
 */
#include "xlsx_sheet.h"

#include <xlsxwriter.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace torva_cli {

struct XlsxWorkbook::Impl {
    std::filesystem::path scratch;
    lxw_workbook* book = nullptr;
    lxw_format* bold = nullptr;
    std::vector<lxw_worksheet*> sheets;
    bool closed = false;
};

XlsxWorkbook::XlsxWorkbook() : impl_(std::make_unique<Impl>()) {
    std::error_code ec;
    // The process id plus a steady-clock count keeps scratch names of concurrent workbooks apart.
    impl_->scratch = std::filesystem::temp_directory_path(ec) /
                     ("torva-" + std::to_string(getpid()) + "-" +
                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".xlsx");
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    impl_->book = workbook_new_opt(impl_->scratch.string().c_str(), &options);
    if (impl_->book) {
        impl_->bold = workbook_add_format(impl_->book);
        format_set_bold(impl_->bold);
    }
}

XlsxWorkbook::~XlsxWorkbook() {
    if (impl_->book && !impl_->closed) workbook_close(impl_->book);
    std::error_code ec;
    std::filesystem::remove(impl_->scratch, ec);
}

lxw_workbook* XlsxWorkbook::raw() { return impl_->book; }

int XlsxWorkbook::add_sheet(const std::string& name, const std::vector<std::string>& header) {
    if (!impl_->book) return -1;
    // Sheet names are cut to the 31 characters a sheet name holds; a failed add returns -1, which
    // number and text then ignore.
    lxw_worksheet* ws = workbook_add_worksheet(impl_->book, name.substr(0, 31).c_str());
    if (!ws) return -1;
    for (std::size_t c = 0; c < header.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), header[c].c_str(), impl_->bold);
    // Freezing below row 0 keeps the header row in view while scrolling.
    worksheet_freeze_panes(ws, 1, 0);
    impl_->sheets.push_back(ws);
    // The index is the sheet's position in `sheets`, so the first sheet added is 0.
    return static_cast<int>(impl_->sheets.size()) - 1;
}

void XlsxWorkbook::number(int sheet, int row, int col, double value) {
    // Skipping NaN leaves the cell empty.
    if (sheet < 0 || std::isnan(value)) return;
    worksheet_write_number(impl_->sheets[static_cast<std::size_t>(sheet)], static_cast<lxw_row_t>(row),
                           static_cast<lxw_col_t>(col), value, nullptr);
}

void XlsxWorkbook::text(int sheet, int row, int col, const std::string& value) {
    if (sheet < 0 || value.empty()) return;
    worksheet_write_string(impl_->sheets[static_cast<std::size_t>(sheet)], static_cast<lxw_row_t>(row),
                           static_cast<lxw_col_t>(col), value.c_str(), nullptr);
}

bool XlsxWorkbook::finish(std::string& bytes, std::string& error) {
    if (!impl_->book) {
        error = "cannot create the workbook: no scratch file";
        return false;
    }
    // closed is set and book nulled whatever close returns, so the destructor never closes it a
    // second time.
    impl_->closed = true;
    const lxw_error e = workbook_close(impl_->book);
    impl_->book = nullptr;
    std::error_code ec;
    if (e != LXW_NO_ERROR) {
        std::filesystem::remove(impl_->scratch, ec);
        error = std::string("cannot write the workbook: ") + lxw_strerror(e);
        return false;
    }
    // The file is read in binary mode, so the bytes come back unchanged.
    std::ifstream in(impl_->scratch, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove(impl_->scratch, ec);
    bytes = text.str();
    if (bytes.empty()) {
        error = "cannot write the workbook: its scratch file is empty";
        return false;
    }
    return true;
}

}  // namespace torva_cli
