// A captioned panel of the ribbon. A panel of command buttons has two forms, as a ribbon has:
// large buttons with the caption under the picture side by side, or, where the row is too
// narrow for every caption, small buttons with the caption beside the picture, two to a column.
#pragma once

#include <QWidget>
#include <vector>

class QGridLayout;
class QToolButton;

class CVQRibbonPanel : public QWidget {
    Q_OBJECT

public:
    // A panel of any content (fields, a slider): it has one form only.
    CVQRibbonPanel(const QString& caption, QWidget* content, QWidget* parent);
    // A panel of command buttons.
    CVQRibbonPanel(const QString& caption, const std::vector<QToolButton*>& buttons,
                   QWidget* parent);

    bool CanBeCompact() const { return !m_buttons.empty(); }
    bool IsCompact() const { return m_compact; }
    void SetCompact(bool compact);

private:
    void Build(const QString& caption, QWidget* content);

    std::vector<QToolButton*> m_buttons;
    QWidget* m_content = nullptr;
    QGridLayout* m_grid = nullptr;
    bool m_compact = false;
};
