/*
 * Reads and writes one user's grid and behaviour settings as name/value rows of AppUserOption,
 * keyed by uID, and holds one shared copy for the whole process. Load starts from Defaults and
 * reads every stored pair into a hash. It then overwrites a field only where the stored text for
 * it parses. Save replaces the user's whole set: it deletes every row, then inserts one row per
 * field. Booleans are stored as "1" or "0", the layout choice as "save", "discard" or "ask", the
 * font as QFont::toString and the colour as QColor::name.
 */
#include "client/data/user_options.h"

#include "client/data/common.h"
#include "client/data/datamodule.h"

#include <QGuiApplication>
#include <QHash>

namespace sylvar::client {

namespace {

// Maps the enum to the text Load reads back. Ask breaks out of the switch to the shared fallback,
// so anything other than Save or Discard is written as "ask".
QString layoutText(UserOptions::LayoutSaving s) {
    switch (s) {
    case UserOptions::LayoutSaving::Save:
        return QStringLiteral("save");
    case UserOptions::LayoutSaving::Discard:
        return QStringLiteral("discard");
    case UserOptions::LayoutSaving::Ask:
        break;
    }
    return QStringLiteral("ask");
}

} // namespace

// Only the grid font is set at run time, to the application's current default font; every other
// field keeps its in-class initialiser.
UserOptions UserOptions::Defaults() {
    UserOptions o;
    o.gridFont = QGuiApplication::font();
    return o;
}

UserOptions UserOptions::Load(qint64 userId) {
    UserOptions o = Defaults();
    // Uses the shared scratch dataset and closes it once the rows are copied into the hash, so
    // nothing below touches the database.
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select oName, oValue from AppUserOption where uID = ?");
    q.Params = QVariantList{userId};
    q.Open();
    QHash<QString, QString> stored;
    // If oName is duplicated, the last row read wins, because QHash::insert replaces the earlier
    // value.
    for (q.First(); !q.Eof(); q.Next())
        stored.insert(q.FieldByName(QStringLiteral("oName")).AsString(), q.FieldByName(QStringLiteral("oValue")).AsString());
    q.Close();
    // An absent or empty value keeps the default. Any other stored text except "1", for example
    // "0" or "true", reads as false.
    auto flag = [&](const char* key, bool fallback) {
        const QString v = stored.value(QString::fromLatin1(key));
        return v.isEmpty() ? fallback : v == QStringLiteral("1");
    };
    QFont font;
    // The font is replaced only when the stored text exists and QFont::fromString accepts it;
    // otherwise the application font from Defaults stays.
    if (const QString f = stored.value(QStringLiteral("gridFont")); !f.isEmpty() && font.fromString(f))
        o.gridFont = font;
    // A missing name gives an empty string, which makes an invalid QColor, so the white default
    // stays.
    const QColor colour(stored.value(QStringLiteral("gridBackground")));
    if (colour.isValid())
        o.gridBackground = colour;
    o.horizontalLines = flag("horizontalLines", o.horizontalLines);
    o.verticalLines = flag("verticalLines", o.verticalLines);
    const QString layout = stored.value(QStringLiteral("columnLayout"));
    // Any other text, including "ask" or an absent value, leaves the default Ask.
    if (layout == QStringLiteral("save"))
        o.columnLayout = LayoutSaving::Save;
    else if (layout == QStringLiteral("discard"))
        o.columnLayout = LayoutSaving::Discard;
    o.keepSortOrders = flag("keepSortOrders", o.keepSortOrders);
    o.showTips = flag("showTips", o.showTips);
    return o;
}

void UserOptions::Save(qint64 userId) const {
    const std::pair<const char*, QString> values[] = {
        {"gridFont", gridFont.toString()},
        {"gridBackground", gridBackground.name()},
        {"horizontalLines", horizontalLines ? QStringLiteral("1") : QStringLiteral("0")},
        {"verticalLines", verticalLines ? QStringLiteral("1") : QStringLiteral("0")},
        {"columnLayout", layoutText(columnLayout)},
        {"keepSortOrders", keepSortOrders ? QStringLiteral("1") : QStringLiteral("0")},
        {"showTips", showTips ? QStringLiteral("1") : QStringLiteral("0")},
    };
    // Deleting first means names that are no longer written, or rows stored twice, do not survive
    // the save.
    ExecStatement(QStringLiteral("delete from AppUserOption where uID = ?"), {userId});
    for (const auto& [name, value] : values)
        ExecStatement(QStringLiteral("insert into AppUserOption (uID, oName, oValue) values (?, ?, ?)"),
                      {userId, QString::fromLatin1(name), value});
}

// A function-local static, built from Defaults on the first call and shared after that; callers
// change it through the returned reference.
UserOptions& CurrentUserOptions() {
    static UserOptions options = UserOptions::Defaults();
    return options;
}

} // namespace sylvar::client
