/*
 * Writes a grid's column list as tab-separated text under a header line, and reads it back. Files
 * of that text carry a layout across a window's life. PrepareColumnLayout, run as the grid shows,
 * writes the designed layout to ".int". For a personal grid it then loads ".cur", or starts ".cur"
 * from ".int". KeepColumnLayout, run on close, writes ".new", compares it as text with ".cur", and
 * per the user's options stores it as ".cur". Loading matches field names case-insensitively
 * against the grid's own columns.
 */
#include "client/tools/column_layout.h"

#include "client/data/messages.h"
#include "client/data/user_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sylvar::client {

namespace {

// Parsing rejects any text whose first non-empty line, trimmed, is not exactly this.
const QString kHeader = QStringLiteral("Sylvar column layout 1");

QString alignmentName(Qt::Alignment a) {
    // Right wins over HCenter. Any other horizontal flag is written as "left", and vertical flags
    // are not kept.
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// An unknown name, "field" included, reads as left. Every result is vertically centred.
Qt::Alignment alignmentOf(const QString& name) {
    if (name == QStringLiteral("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (name == QStringLiteral("center"))
        return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Tabs and line breaks cannot occur in a field name; in a title they are blanks.
QString clean(QString text) {
    // Keeps a tab or line break in a name or title from splitting one record into extra fields or
    // lines.
    text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

} // namespace

QString ColumnsText(const QList<GridColumn>& columns) {
    QString text = kHeader + u'\n';
    // Each column becomes one line such as "0\tNAME\tName\t80\t1\tleft\tcenter". The leading index
    // is written but never read back.
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns[i];
        text += QStringList{QString::number(i), clean(c.FieldName), clean(c.Title), QString::number(c.Width),
                            c.Visible ? QStringLiteral("1") : QStringLiteral("0"),
                            c.AlignToField ? QStringLiteral("field") : alignmentName(c.Alignment),
                            alignmentName(c.TitleAlignment)}
                    .join(u'\t');
        text += u'\n';
    }
    return text;
}

std::optional<QList<GridColumn>> ParseColumnsText(const QString& text) {
    // Blank lines and the trailing newline drop out. A "\r" from CRLF stays on each line, which is
    // why the header and the last field are trimmed.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first().trimmed() != kHeader)
        return std::nullopt;
    QList<GridColumn> columns;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(u'\t');
        bool widthOk = false;
        // One bad line rejects the whole text, not just that line. So does a line whose field name
        // is empty.
        if (parts.size() < 7 || parts[1].isEmpty())
            return std::nullopt;
        GridColumn c;
        c.FieldName = parts[1];
        c.Title = parts[2];
        c.Width = parts[3].toInt(&widthOk);
        // The width must be a non-negative integer. 0 is accepted and means the column is hidden.
        if (!widthOk || c.Width < 0)
            return std::nullopt;
        // Any value other than "1" reads as hidden.
        c.Visible = parts[4] == QStringLiteral("1");
        c.Alignment = alignmentOf(parts[5]);
        // For "field", Alignment keeps the left placeholder from alignmentOf.
        c.AlignToField = parts[5] == QStringLiteral("field"); // as its field, known once the data is open
        c.TitleAlignment = alignmentOf(parts[6].trimmed());
        columns.append(c);
    }
    return columns;
}

QString ReadTextFile(const QString& path) {
    QFile file(path);
    // A missing or unopenable file gives "", which ParseColumnsText rejects and KeepColumnLayout
    // compares like any other text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool WriteTextFile(const QString& path, const QString& text) {
    // Creates the parent folder first. QSaveFile writes to a temporary file and replaces the
    // target only on commit, so a failed write leaves the old file in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool SaveGridColumns(const ColumnLayoutGrid& grid, const QString& path) {
    return WriteTextFile(path, ColumnsText(grid.LayoutColumns()));
}

bool LoadGridColumns(ColumnLayoutGrid& grid, const QString& path) {
    const std::optional<QList<GridColumn>> read = ParseColumnsText(ReadTextFile(path));
    // A missing or bad file leaves the grid untouched.
    if (!read)
        return false;
    // Each match is removed from this copy, so a field named twice in the file is taken once. With
    // grid columns A, B, C and file lines c, X, a, the result is C and A with the file's settings,
    // then B. X is dropped.
    QList<GridColumn> designed = grid.LayoutColumns();
    QList<GridColumn> result;
    for (const GridColumn& c : *read) {
        for (qsizetype i = 0; i < designed.size(); ++i) {
            if (designed[i].FieldName.compare(c.FieldName, Qt::CaseInsensitive) == 0) {
                GridColumn loaded = c;
                // The grid's spelling of the field name is kept, not the file's.
                loaded.FieldName = designed[i].FieldName;
                result.append(loaded);
                designed.removeAt(i);
                break;
            }
        }
    }
    // Columns the file does not name follow in their own order, with their own settings.
    result.append(designed);
    grid.SetLayoutColumns(result);
    return true;
}

void PrepareColumnLayout(ColumnLayoutGrid& grid, const QString& base, bool personal) {
    // Written before ".cur" is loaded, while the grid still holds its designed layout. The result
    // is ignored.
    SaveGridColumns(grid, base + QStringLiteral(".int"));
    if (!personal)
        return;
    // If ".cur" fails to load, the grid keeps its design. A missing ".cur" is seeded by copying
    // ".int".
    if (QFile::exists(base + QStringLiteral(".cur")))
        LoadGridColumns(grid, base + QStringLiteral(".cur"));
    else
        QFile::copy(base + QStringLiteral(".int"), base + QStringLiteral(".cur"));
}

void KeepColumnLayout(ColumnLayoutGrid& grid, const QString& base) {
    SaveGridColumns(grid, base + QStringLiteral(".new"));
    // Equal layouts give equal text, so an unchanged layout returns here. A missing ".cur" reads
    // as "" and counts as changed.
    if (ReadTextFile(base + QStringLiteral(".cur")) == ReadTextFile(base + QStringLiteral(".new")))
        return;
    const UserOptions::LayoutSaving saving = CurrentUserOptions().columnLayout;
    // Save stores without asking, and Ask stores only on Yes. Any other setting leaves ".cur" as
    // it was.
    if (saving == UserOptions::LayoutSaving::Save ||
        (saving == UserOptions::LayoutSaving::Ask &&
         AppMessages().question(QStringLiteral("栏目布局"), QStringLiteral("是否保存对栏目布局的更改?")) ==
             MessageButton::Yes))
        SaveGridColumns(grid, base + QStringLiteral(".cur"));
}

} // namespace sylvar::client
