// The projects view: the list of projects found on the device and its storage cards.
#pragma once

#include <QListView>

class CVQProjectsModel;
struct CVQProjectEntry;

class CVQProjectsWindow : public QListView {
    Q_OBJECT

public:
    explicit CVQProjectsWindow(QWidget* parent);

    CVQProjectsModel* Model() const { return m_model; }
    // The selected row's entry; nullptr with no selected row.
    const CVQProjectEntry* SelectedEntry() const;

signals:
    // A row was tapped, or a character key (the action key included) was pressed.
    void OpenRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CVQProjectsModel* m_model;
};
