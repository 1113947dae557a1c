#pragma once
// A document's header described as data: the boxes between 单号 and 备注,
// each a caption, a field and how it is entered. The document window lays
// them out (TfrmComDj::BuildHeader), fills their lists when it shows, gives a
// new document their defaults and reacts to them; its list window shows them
// as columns. A kind of document is then a table row, not a window's code.

#include <QList>
#include <QString>

#include <functional>

class QComboBox;

namespace sylvar::client {

class Field;
class TDBGrid;

enum class BoxKind {
    Edit,       // text typed
    Shown,      // a text the window fills in, never typed
    Amount,     // an amount typed
    Days,       // a number of days, "天" after it
    Tick,       // a yes/no box
    Employee,   // the employees' names to choose from; a code typed becomes the name
    Salesman,   // the same among the salespeople (业务员)
    Warehouse,  // the warehouses by name, the field holding the ID
    ChangeType, // the kinds of other stock change by name, the field holding the ID
    Method,     // the payment methods by name; choosing one proposes its account
    Account,    // the accounts by name
    Choice,     // a coded column's texts, the text kept beside the code (aCGLX for CGLX)
    Party,      // made by the window (a partner's code with its name beside it), two columns wide
};

struct HeaderBox {
    const char* caption; // "领料仓:"
    const char* field;   // "CKID"; for a Choice the coded column
    BoxKind kind = BoxKind::Edit;
    int span = 1;                      // columns of the header's grid of three
    const char* listCaption = nullptr; // the list's title of the column, when not the caption

    // The field the box is bound to: a Choice's text field (aCGLX), else the field.
    QString BoundField() const;
    // The field a list shows for the box: what an ID names (CKID: aCKMC,
    // QTKCBDLXID: aQTKCBDLXMC, ZHID: aZHMC), a choice's or a tick's text
    // (aCGLX, aZT), else the field.
    QString NameField() const;
    int Span() const { return kind == BoxKind::Party ? 2 : span; }
};

// "领料仓:" as a column title or in a message: "领料仓".
QString BareCaption(const QString& caption);

// The boxes as a list's columns, captioned as the document captions them.
void AddHeaderBoxColumns(TDBGrid& grid, const QList<HeaderBox>& boxes);

// An employee box (经办人, 业务员): an employee code typed into it becomes the
// employee's name when the box is left or the row is posted, not at every
// keystroke, where "1" would turn into the name of employee 1 before "10" is typed.
void ReplaceEmployeeCode(Field* field);
void ReplaceEmployeeCodeOnLeave(QComboBox* box, std::function<Field*()> field);
bool IsTypingInto(const QComboBox* box);

} // namespace sylvar::client
