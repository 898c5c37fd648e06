// The fields of the settings dialog bound to the settings record: each widget loads its value
// from the record, and stores it back only when the value is in the setting's range (the ranges
// of setting_ranges.h), so that nothing out of range reaches the record. A keyed setting's
// widget carries the template key as its object name; a setting without a key, the field's name.
#pragma once

#include "core/project/project_settings.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

// A value the user typed that the record does not take: the text to show, the widget to fix.
struct CVQFieldError {
    QString text;
    QWidget* widget = nullptr;
};

class CVQSettingsForm {
public:
    using S = CVQPrjSettings;
    struct VQChoiceItem {
        VQChoiceItem(int labelId, int value);
        VQChoiceItem(QString label, int value) : label(std::move(label)), value(value) {}
        QString label;
        int value;
    };

    explicit CVQSettingsForm(QWidget* owner) : m_owner(owner) {}

    QCheckBox* Flag(int S::*field, const char* name, int labelId);
    QLineEdit* Number(int S::*field, const char* name, int labelId);
    QLineEdit* Number(unsigned S::*field, const char* name, int labelId);
    // A size in bytes shown in the key's unit (MB or KB).
    QLineEdit* Size(double S::*field, const char* name, int labelId);
    QLineEdit* Text(std::string S::*field, const char* name, bool password = false);
    // A folder: shown as typed, stored with "/" at its end.
    QLineEdit* Folder(std::string S::*field, const char* name);
    QLineEdit* Character(char S::*field, const char* name, int labelId);
    // One of the values; a stored value that is not listed shows as the item of shownAs.
    QComboBox* Choice(int S::*field, const char* name, std::vector<VQChoiceItem> items);
    // A box per bit; bits without a box keep their stored value. emptyId: the message when a
    // setting that needs one bit at least has none.
    QWidget* Mask(int S::*field, const char* name, std::vector<VQChoiceItem> bits, int emptyId = 0);
    // A part of the dialog with its own load and store (lists, the privacy page).
    void Custom(std::function<void(const S&)> load, std::function<bool(S&, CVQFieldError&)> store);

    void Load(const S& settings);
    // Every field into settings, in the order they were made; false at the first value out of
    // range, with settings left as they were.
    bool Store(S& settings, CVQFieldError& error) const;

    // The label text without its accelerator and colon, as a message names the field.
    static QString FieldName(int labelId);

private:
    struct Binding {
        std::function<void(const S&)> load;
        std::function<bool(S&, CVQFieldError&)> store;
    };
    QLineEdit* NumberField(const char* name, int labelId, std::function<QString(const S&)> show,
                           std::function<void(S&, long long)> keep);

    QWidget* m_owner;
    std::vector<Binding> m_bindings;
};
