#pragma once
// 报表中心: the reports of the main window's 报表 menu by type, each with a
// sample of what it looks like, opened through its menu command.

#include <QPixmap>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace sylvar::client::reports {

class TfrmBbzx : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBbzx(QWidget* parent = nullptr);

    QComboBox* cbType;      // 报表类型: the usable sub-menus of 报表
    QListWidget* lbReport;  // 报表名称: the usable items of the type
    QStackedWidget* pnlSample;
    QLabel* imgSample;      // the sample picture
    QLabel* labNoSample;    // "没 有 样 本 资 料"
    QPushButton* btnOpen;
    QAction* aOpen;         // 打开报表 (Enter, a double click)
    QAction* aType;         // 选择报表类型 (Ctrl+L)
    QAction* aReport;       // 选择报表 (Ctrl+S)
    QAction* aExit;         // 返回 (Esc)

    // Reads the types from the main menu again, selecting the first.
    void FillTypes();
    // Lists the reports of the chosen type, selecting the first.
    void FillReports();
    // The sample of the selected report, or the panel without one.
    void ShowSample();
    // Runs the selected report's menu command.
    void OpenReport();
    // The menu item of the selected report ("mnuBbKhXsHz"), or empty.
    QString SelectedReport() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc that a list keeps from the shortcuts still closes the centre.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shown_ = false;
};

// The sample picture of a report, by its menu item's name from the sixth
// character on ("KhXsHz"); a null pixmap when the report has none.
QPixmap ReportSample(const QString& name);

// Registers "frmBbzx" in the window catalogue.
void RegisterReportCentre();

} // namespace sylvar::client::reports
