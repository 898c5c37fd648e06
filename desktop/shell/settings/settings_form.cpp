// Loading and storing the settings dialog's fields, with the ranges of the settings.
#include "desktop/shell/settings/settings_form.h"

#include "core/project/setting_ranges.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/ui_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <climits>
#include <memory>

namespace {

// Builds the out-of-range message from the field's label, with its accelerator and colon removed,
// and the range as text.
QString OutOfRange(int labelId, const std::string& range) {
    return QString::fromStdString(
        VQFormat(IDS_PS_OUT_OF_RANGE, CVQSettingsForm::FieldName(labelId).toStdString().c_str(),
                 range.c_str()));
}

// A size without a trailing ".000000": "2" for 2 MB, "0.5" for 512 KB.
QString SizeText(double shown) {
    // With 'g' and 15 significant digits, trailing zeros and the decimal point are dropped while
    // the figure keeps its precision.
    return QString::number(shown, 'g', 15);
}

} // namespace

CVQSettingsForm::VQChoiceItem::VQChoiceItem(int labelId, int value)
    : label(vq::UiText(labelId)), value(value) {}

// Turns a label into the name a message uses: "&Max Depth:" loses the '&', then the ':', then
// surrounding spaces, giving "Max Depth".
QString CVQSettingsForm::FieldName(int labelId) {
    QString name = vq::UiText(labelId);
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

// The box is checked on load when the stored int is nonzero. On store, the field is written only
// when the box's state differs from the stored truth value: a stored 2 with the box left checked
// stays 2, and unchecking it writes 0.
QCheckBox* CVQSettingsForm::Flag(int S::*field, const char* name, int labelId) {
    auto* box = new QCheckBox(vq::UiText(labelId), m_owner);
    box->setObjectName(QString::fromLatin1(name));
    m_bindings.push_back({[box, field](const S& s) { box->setChecked(s.*field != 0); },
                          [box, field](S& s, CVQFieldError&) {
                              // A stored value other than 0 and 1 stays while the box says on.
                              if (box->isChecked() != (s.*field != 0))
                                  s.*field = box->isChecked() ? 1 : 0;
                              return true;
                          }});
    return box;
}

// Shared by both Number overloads: show turns the field into text on load, and keep writes the
// checked value into the field with its own type. A name with no range in setting_ranges falls
// back to the full int range. On store, text the range check refuses yields the out-of-range
// message and this edit as the widget to fix, and the record is not written.
QLineEdit* CVQSettingsForm::NumberField(const char* name, int labelId,
                                        std::function<QString(const S&)> show,
                                        std::function<void(S&, long long)> keep) {
    auto* edit = new QLineEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(name));
    const CVQSettingRange* range = vq::SettingRange(name);
    const CVQSettingRange anyInt{name, VQRangeKind::Integer, INT_MIN, INT_MAX};
    if (!range)
        range = &anyInt;
    // The range is copied into the lambda by value because anyInt is a local that is gone once
    // this method returns.
    const CVQSettingRange copy = *range;
    m_bindings.push_back({[edit, show](const S& s) { edit->setText(show(s)); },
                          [edit, labelId, copy, keep](S& s, CVQFieldError& error) {
                              const std::string text = edit->text().toStdString();
                              if (!vq::IsInRange(copy, text)) {
                                  error = {OutOfRange(labelId, vq::RangeText(copy)), edit};
                                  return false;
                              }
                              // std::stoll runs only after the range check has accepted the text;
                              // keep then narrows the value to the field's own type.
                              keep(s, std::stoll(text));
                              return true;
                          }});
    return edit;
}

QLineEdit* CVQSettingsForm::Number(int S::*field, const char* name, int labelId) {
    return NumberField(
        name, labelId, [field](const S& s) { return QString::number(s.*field); },
        [field](S& s, long long value) { s.*field = static_cast<int>(value); });
}

QLineEdit* CVQSettingsForm::Number(unsigned S::*field, const char* name, int labelId) {
    return NumberField(
        name, labelId, [field](const S& s) { return QString::number(s.*field); },
        [field](S& s, long long value) { s.*field = static_cast<unsigned>(value); });
}

// Load shows the byte count converted to the key's unit. Store has two cases: if the text still
// equals what was shown, the exact loaded bytes go back, so a value shown rounded is not changed
// by rounding; otherwise the typed figure is converted back to bytes, and a figure the conversion
// refuses gives the error with the unit's range.
QLineEdit* CVQSettingsForm::Size(double S::*field, const char* name, int labelId) {
    auto* edit = new QLineEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(name));
    const std::string key = name;
    // The bytes as loaded: a figure shown rounded and stored unchanged keeps its exact bytes.
    auto loaded = std::make_shared<std::pair<double, QString>>();
    m_bindings.push_back({[edit, field, key, loaded](const S& s) {
                              *loaded = {s.*field, SizeText(vq::ShownSize(key, s.*field))};
                              edit->setText(loaded->second);
                          },
                          [edit, field, key, labelId, loaded](S& s, CVQFieldError& error) {
                              if (edit->text() == loaded->second) {
                                  s.*field = loaded->first;
                                  return true;
                              }
                              const std::optional<double> bytes =
                                  vq::BytesFromShownSize(key, edit->text().toStdString());
                              if (!bytes) {
                                  error = {OutOfRange(labelId, vq::ShownSizeRangeText(key)), edit};
                                  return false;
                              }
                              s.*field = *bytes;
                              return true;
                          }});
    return edit;
}

// Text is stored as typed, untrimmed. The password flag only hides the characters as they are
// typed.
QLineEdit* CVQSettingsForm::Text(std::string S::*field, const char* name, bool password) {
    auto* edit = new QLineEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    m_bindings.push_back(
        {[edit, field](const S& s) { edit->setText(QString::fromStdString(s.*field)); },
         [edit, field](S& s, CVQFieldError&) {
             s.*field = edit->text().toStdString();
             return true;
         }});
    return edit;
}

QLineEdit* CVQSettingsForm::Folder(std::string S::*field, const char* name) {
    auto* edit = new QLineEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(name));
    m_bindings.push_back(
        {[edit, field](const S& s) { edit->setText(QString::fromStdString(s.*field)); },
         [edit, field](S& s, CVQFieldError&) {
             // Trimmed first, then DirectoryWithSlash turns what was typed into the stored form.
             s.*field = vq::DirectoryWithSlash(edit->text().trimmed().toStdString());
             return true;
         }});
    return edit;
}

// The record holds a single char: '\0' shows as an empty field, and an empty field stores '\0'.
// setMaxLength(1) limits typing, but store still checks the length.
QLineEdit* CVQSettingsForm::Character(char S::*field, const char* name, int labelId) {
    auto* edit = new QLineEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(1);
    m_bindings.push_back(
        {[edit, field](const S& s) {
             const char c = s.*field;
             edit->setText(c ? QString(QLatin1Char(c)) : QString());
         },
         [edit, field, labelId](S& s, CVQFieldError& error) {
             // toLatin1 gives one byte even for a character Latin-1 cannot hold, so the check
             // below also tests the code point against 0xff.
             const QByteArray text = edit->text().toLatin1();
             // The record holds one byte: a character outside Latin-1 has none.
             if (text.size() > 1 || (text.size() == 1 && edit->text().at(0).unicode() > 0xff)) {
                 error = {QString::fromStdString(VQFormat(
                              IDS_PS_ONE_CHARACTER, FieldName(labelId).toStdString().c_str())),
                          edit};
                 return false;
             }
             s.*field = text.isEmpty() ? '\0' : text.at(0);
             return true;
         }});
    return edit;
}

// Each item carries its value as item data. A stored value with no matching item is shown as the
// last item.
QComboBox* CVQSettingsForm::Choice(int S::*field, const char* name,
                                   std::vector<VQChoiceItem> items) {
    auto* combo = new QComboBox(m_owner);
    combo->setObjectName(QString::fromLatin1(name));
    for (const VQChoiceItem& item : items)
        combo->addItem(item.label, item.value);
    // The stored value as loaded: an index left alone keeps it (VQ_TR_UPDATE 3 shows as 2).
    auto loaded = std::make_shared<std::pair<int, int>>(0, -1);
    m_bindings.push_back({[combo, field, loaded](const S& s) {
                              int index = combo->findData(s.*field);
                              if (index < 0)
                                  index = combo->count() - 1;
                              *loaded = {s.*field, index};
                              combo->setCurrentIndex(index);
                          },
                          [combo, field, loaded](S& s, CVQFieldError&) {
                              // If the index is still the one shown at load, the original value
                              // goes back even when it is not one of the listed values; only an
                              // index the user changed writes that item's value.
                              s.*field = combo->currentIndex() == loaded->second
                                             ? loaded->first
                                             : combo->currentData().toInt();
                              return true;
                          }});
    return combo;
}

// shownBits is the union of every box's bit. Example with boxes for 1 and 2 and a stored 5 (1|4):
// bit 4 is kept. Unchecking 1 and checking 2 then stores 4|2 = 6.
QWidget* CVQSettingsForm::Mask(int S::*field, const char* name, std::vector<VQChoiceItem> bits,
                               int emptyId) {
    auto* row = new QWidget(m_owner);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<std::pair<QCheckBox*, int>> boxes;
    int shownBits = 0;
    for (const VQChoiceItem& bit : bits) {
        auto* box = new QCheckBox(bit.label, row);
        layout->addWidget(box);
        boxes.emplace_back(box, bit.value);
        shownBits |= bit.value;
    }
    layout->addStretch();
    m_bindings.push_back({[boxes, field](const S& s) {
                              for (const auto& [box, bit] : boxes)
                                  box->setChecked((s.*field & bit) != 0);
                          },
                          [boxes, field, shownBits, emptyId](S& s, CVQFieldError& error) {
                              // Store starts from the stored bits that have no box, so those bits
                              // are never changed from the dialog.
                              int value = s.*field & ~shownBits;
                              for (const auto& [box, bit] : boxes)
                                  if (box->isChecked())
                                      value |= bit;
                              // When an emptyId is given, a mask with none of the shown bits set
                              // is refused, and the first box is the widget to fix.
                              if (emptyId != 0 && (value & shownBits) == 0) {
                                  error = {vq::UiText(emptyId), boxes.front().first};
                                  return false;
                              }
                              s.*field = value;
                              return true;
                          }});
    return row;
}

void CVQSettingsForm::Custom(std::function<void(const S&)> load,
                             std::function<bool(S&, CVQFieldError&)> store) {
    m_bindings.push_back({std::move(load), std::move(store)});
}

// Runs every binding's load in the order the fields were created. Nothing is checked here.
void CVQSettingsForm::Load(const S& settings) {
    for (const Binding& binding : m_bindings)
        binding.load(settings);
}

// Every binding writes into a copy. The first binding that returns false ends Store and leaves
// settings untouched, with error filled in by that binding. Only a full pass replaces settings.
bool CVQSettingsForm::Store(S& settings, CVQFieldError& error) const {
    S changed = settings;
    for (const Binding& binding : m_bindings)
        if (!binding.store(changed, error))
            return false;
    settings = std::move(changed);
    return true;
}
