/*
 * Builds one number-to-text table from the string list and returns its texts as UTF-8.
 */
#include "installer/installer_text.h"

#include "common/text_table/text_table.h"

namespace {

constexpr CVQTextEntry kEntries[] = {
#define VQ_STRING(name, id, text) {id, text},
#include "installer/installer_strings.inc"
#undef VQ_STRING
};

} // namespace

QString VQInstallerText(int id) {
    return QString::fromUtf8(VQFindText(kEntries, id));
}
