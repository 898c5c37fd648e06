// "File Extensions": the extension lists of the eight file-type groups, with each entry's check
// box and size limits (KB), "Same", "Check All", "Clear All", "Reset", and "<<" / ">>" to add
// the typed extension to the group or remove the selected one.
#pragma once

#include "core/project/project_settings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CVQFileExtPage : public QWidget {
    Q_OBJECT

public:
    explicit CVQFileExtPage(QWidget* parent = nullptr);

    void Load(const CVQPrjSettings& settings);
    void Store(CVQPrjSettings& settings) const;

    // The list on show: the group's bit and its entries as edited so far.
    int Group() const;
    const CVQCustomArray& Entries() const;

    QComboBox* GroupBox() const { return m_group; }
    QListWidget* List() const { return m_list; }
    QLineEdit* NewExtension() const { return m_newExt; }

    // The buttons' actions.
    bool AddTyped();
    void RemoveSelected();
    void CheckAll(bool on);
    void ResetGroup();
    // The selected entry's limits to every entry of the group.
    void ApplyToAll();

private:
    void ShowGroup();
    void ShowLimits();
    bool TakeLimits();
    CVQCustomArray& Current();
    CVQFileExt* Selected();

    std::array<CVQCustomArray, vq::kFileGroupCount> m_lists;
    QComboBox* m_group;
    QListWidget* m_list;
    QLineEdit* m_newExt;
    QCheckBox* m_limitMin;
    QLineEdit* m_min;
    QCheckBox* m_limitMax;
    QLineEdit* m_max;
    bool m_showing = false;
};
