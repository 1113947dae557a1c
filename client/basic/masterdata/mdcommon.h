#pragma once
// Pieces the master-data windows share: the 查看方式 status choice of the
// lists, the duplicate-code check, the reference lists of the document tables
// and the required note of a record dialog. The radio groups and drop-downs
// over fields, the code hint and the required marks are the forms floor's
// (client/forms), included here for the dialogs.

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"
#include "client/data/master_lists.h"
#include "client/forms/codehint.h"
#include "client/forms/fieldchoices.h"
#include "client/forms/required.h"

#include <QButtonGroup>
#include <QLabel>

namespace sylvar::client::masterdata {

// "查看方式：" with three choices side by side in a list's top panel: in use
// (the default), not in use, all. Choosing one reopens the list and focuses
// the grid; the window's OpenDataSet reads Status() for its list query
// (master_lists.h).
class StatusChoice : public QObject {
    Q_OBJECT
public:
    StatusChoice(TfrmComJbzl* window, const QStringList& captions);

    RecordStatus Status() const;
    int Selected() const;
    void Select(int index); // as the user's click
    QButtonGroup* Group() const { return group_; }

private:
    QButtonGroup* group_;
};

// Whether another row of the table already holds the value of one of the
// fields; when so, "已有重复资料!" is shown, the control of the field takes the
// focus and EAbort stops the post.
void RejectDuplicates(TfrmComEdit& dialog, const QString& table, const QStringList& fields);

// The document tables (headers and lines) that have any of the columns, in
// catalogue order.
QStringList DocumentTablesWith(const QStringList& columns);
// Reference lists for TfrmComJbzl: every document table naming the row by
// one of the columns; extra tables and conditions go first.
struct References {
    QString tables;
    QString conditions;
};
References DocumentReferences(const QStringList& columns, const QStringList& extraTables = {},
                              const QStringList& extraConditions = {});

// A red "注：红色为必填" note under the dialog's fields.
QLabel* AddRequiredNote(TfrmComEdit* dialog, const QString& text = QStringLiteral("注：红色为必填"));

} // namespace sylvar::client::masterdata
