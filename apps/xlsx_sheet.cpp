#include "xlsx_sheet.h"

#include <xlsxwriter.h>

#include <cmath>

namespace torva_cli {

struct XlsxWorkbook::Impl {
    lxw_workbook* book = nullptr;
    lxw_format* bold = nullptr;
    std::vector<lxw_worksheet*> sheets;
    bool closed = false;
};

XlsxWorkbook::XlsxWorkbook(const std::string& path) : impl_(std::make_unique<Impl>()) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    impl_->book = workbook_new_opt(path.c_str(), &options);
    if (impl_->book) {
        impl_->bold = workbook_add_format(impl_->book);
        format_set_bold(impl_->bold);
    }
}

XlsxWorkbook::~XlsxWorkbook() {
    if (impl_->book && !impl_->closed) {
        std::string ignored;
        close(ignored);
    }
}

int XlsxWorkbook::add_sheet(const std::string& name, const std::vector<std::string>& header) {
    if (!impl_->book) return -1;
    lxw_worksheet* ws = workbook_add_worksheet(impl_->book, name.substr(0, 31).c_str());
    if (!ws) return -1;
    for (std::size_t c = 0; c < header.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), header[c].c_str(), impl_->bold);
    worksheet_freeze_panes(ws, 1, 0);
    impl_->sheets.push_back(ws);
    return static_cast<int>(impl_->sheets.size()) - 1;
}

void XlsxWorkbook::number(int sheet, int row, int col, double value) {
    if (sheet < 0 || std::isnan(value)) return;
    worksheet_write_number(impl_->sheets[static_cast<std::size_t>(sheet)], static_cast<lxw_row_t>(row),
                           static_cast<lxw_col_t>(col), value, nullptr);
}

void XlsxWorkbook::text(int sheet, int row, int col, const std::string& value) {
    if (sheet < 0 || value.empty()) return;
    worksheet_write_string(impl_->sheets[static_cast<std::size_t>(sheet)], static_cast<lxw_row_t>(row),
                           static_cast<lxw_col_t>(col), value.c_str(), nullptr);
}

bool XlsxWorkbook::close(std::string& error) {
    if (!impl_->book) {
        error = "cannot create the workbook";
        return false;
    }
    impl_->closed = true;
    const lxw_error e = workbook_close(impl_->book);
    impl_->book = nullptr;
    if (e != LXW_NO_ERROR) {
        error = std::string("cannot write the workbook: ") + lxw_strerror(e);
        return false;
    }
    return true;
}

}  // namespace torva_cli
