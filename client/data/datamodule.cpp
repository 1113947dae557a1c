/*
 * Builds the process's single data module. It holds two connections to the data service (cn_ for
 * the datasets and scratch queries, cnBb_ for report filters), every named dataset with its data
 * source, and a pool of scratch datasets. Construction connects both services, starting a local
 * server and waiting for it when the address is this machine. It then creates the datasets from
 * the table catalogue and the document kinds and stacks field setup, calculated fields, text
 * handlers and before-open lookups onto them. Last, it snapshots each dataset's settings as the
 * design that CopyDataSet copies. The free functions are the fields' text handlers and the
 * server-address helpers.
 */
#include "client/data/datamodule.h"

#include "client/data/common.h"
#include "client/data/format.h"
#include "client/data/messages.h"
#include "common/inifile.h"
#include "common/values.h"
#include "store/catalogue.h"
#include "store/documents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QThread>

#include <optional>

namespace sylvar::client {

namespace {

// The master lists that pickers read through a second dataset of their own.
const char* const kPickerCopies[] = {"Kh", "Gys", "Hp", "Srzclb"};

// Set at the end of the constructor and cleared by the destructor of that same object; Instance()
// and Exists() read it.
TData* instance = nullptr;

// The money display format, with thousands separators and two decimals.
const QString kAmount = QStringLiteral("#,0.00");

// A false displayText gives the value formatted by the field itself; otherwise set or clear is
// chosen by AsBoolean.
QString yesNoText(Field& field, bool displayText, const char* set, const char* clear) {
    if (!displayText)
        return field.FormatValue(field.Value(), false);
    return field.AsBoolean() ? QString::fromUtf8(set) : QString::fromUtf8(clear);
}

QString codedText(Field& field, bool displayText, std::initializer_list<const char*> texts) {
    if (!displayText)
        return field.FormatValue(field.Value(), false);
    if (field.IsNull())
        return {};
    const qint64 code = field.AsInteger();
    // Codes are 1-based. In ConverHphsff, code 2 gives the second text, and 0, 6 or a null value
    // give an empty text.
    if (code < 1 || code > qint64(texts.size()))
        return {};
    return QString::fromUtf8(*(texts.begin() + (code - 1)));
}

// The query window offers the fields whose Tag is 0; keys and codes, which
// nobody searches by, carry this one. Every dataset marks its identifiers and
// the references to other rows (the lists show those by name, and a name and
// its identifier share a caption) and its yes/no flags; some datasets mark
// more (setUpDataSets).
constexpr int kLeftOutOfQueries = 1;

// For example, a numeric DQID or Id counts, while a text BH or a numeric SL does not.
bool isIdentifier(const Field& field) {
    return field.IsNumeric() && field.FieldName().endsWith(QLatin1String("ID"), Qt::CaseInsensitive);
}

void setHandler(ClientDataSet& ds, const char* field, std::function<QString(Field&, bool)> handler) {
    // A dataset without the field is passed over silently, so one handler can be offered to
    // datasets that lack it.
    if (Field* f = ds.FindField(QString::fromLatin1(field)))
        f->OnGetText = std::move(handler);
}

} // namespace

// ---- Text handlers -------------------------------------------------------------------

QString SettingsDataSetName(const QString& dataSetName) {
    // Case-insensitive, so KHHELP or khhelp give Kh and SrzclbHelp gives Srzclb. Document pickers
    // named stem + Help are not in the list and keep their own name.
    for (const char* master : kPickerCopies) {
        const QString base = QString::fromLatin1(master);
        if (dataSetName.compare(base + QStringLiteral("Help"), Qt::CaseInsensitive) == 0)
            return base;
    }
    return dataSetName;
}

QString ConverHphsff(Field& field, bool displayText) {
    return codedText(field, displayText, {"库存商品", "服务/劳务", "其它收入", "其它支出", "折扣"});
}

QString NSLGetText(Field& field, bool displayText) {
    if (!displayText)
        return field.FormatValue(field.Value(), false);
    // For example, 13 shows as 13%, and a null rate shows as a lone %.
    return (field.IsNull() ? QString() : ToNumberText(field.Value())) + u'%';
}

QString ZhYHLGetText(Field& field, bool displayText) {
    return yesNoText(field, displayText, "银行存款类", "现金类");
}

QString SrzclbSRLGetText(Field& field, bool displayText) {
    return yesNoText(field, displayText, "收入类", "支出类");
}

QString QtkcbdlxRKLGetText(Field& field, bool displayText) {
    return yesNoText(field, displayText, "入库类", "出库类");
}

QString QtkcbdlxTHBZGetText(Field& field, bool displayText) {
    return yesNoText(field, displayText, "需要", "不需要");
}

QString YgJSFFGetText(Field& field, bool displayText) {
    return codedText(field, displayText, {"月薪", "计件"});
}

QString AppMenumCaptionGetText(Field& field, bool displayText) {
    if (!displayText)
        return field.AsString();
    const Field* level = field.DataSet().FindField(QStringLiteral("mLevel"));
    const int indent = level ? int(level->AsInteger()) : 0;
    // Indents by four spaces per mLevel, so level 2 gets 8 spaces. The result, indent included, is
    // cut to 50 characters; without an mLevel field there is no indent.
    return (RepeatText(QStringLiteral("    "), indent) + field.AsString()).left(50);
}

// ---- Server address --------------------------------------------------------------------

ServerAddress ReadServerAddress(const QString& programDir) {
    // A blank Host keeps ServerAddress's own host. A port outside 1 to 65535 keeps its own port,
    // which is also the fallback of the read.
    const IniFile ini(QDir(programDir).filePath(QStringLiteral("System/Server.ini")));
    ServerAddress address;
    const QString host = ini.readString(QStringLiteral("Server"), QStringLiteral("Host")).trimmed();
    if (!host.isEmpty())
        address.host = host;
    const int port = ini.readInteger(QStringLiteral("Server"), QStringLiteral("Port"), address.port);
    if (port > 0 && port <= 65535)
        address.port = quint16(port);
    return address;
}

bool IsThisMachine(const QString& host) {
    const QString h = host.trimmed();
    if (h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
        h.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    // A name other than localhost or this host's name that does not parse as an IP address is
    // treated as another machine.
    const QHostAddress address(h);
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    // Otherwise the address must equal one of this machine's interface addresses.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&](const QHostAddress& a) { return a.isEqual(address); });
}

bool StartLocalServer(const QString& programDir, quint16 port) {
    const QString program = QDir(programDir).filePath(QStringLiteral("SylvarS"));
    // True means only that the process started, not that it accepts connections yet;
    // connectService's retry loop waits for that.
    return QProcess::startDetached(program, {QStringLiteral("--port"), QString::number(port)}, programDir);
}

DataModuleOptions DataModuleOptions::FromProgramFolder(const QString& programDir) {
    DataModuleOptions options;
    options.programDir = programDir;
    options.address = ReadServerAddress(programDir);
    return options;
}

// ---- TData ---------------------------------------------------------------------------

TData::TData(DataModuleOptions options) : TData(std::move(options), ConnectFailed()) {}

// Only one TData may exist. Without a connectFailed handler, as the one-argument constructor
// passes, a connection error propagates and nothing more is built. With a handler, the datasets
// are still set up and instance is set before the handler runs, so the handler can reach
// Instance().
TData::TData(DataModuleOptions options, const ConnectFailed& connectFailed) : options_(std::move(options)) {
    if (instance)
        throw std::logic_error("TData exists once per run");
    cn_ = std::make_unique<wire::Connection>(options_.requestTimeout);
    cnBb_ = std::make_unique<wire::Connection>(options_.requestTimeout);
    std::optional<wire::WireError> failure;
    try {
        connectService(*cn_, true);
        // If cn_ fails, cnBb_ is not tried here; reconnect() later connects whichever connection
        // is still down.
        connectService(*cnBb_, true);
    } catch (const wire::WireError& e) {
        if (!connectFailed)
            throw;
        failure = e;
    }
    setUpDataSets();
    instance = this;
    if (failure)
        connectFailed(*failure);
}

TData::~TData() {
    if (instance == this)
        instance = nullptr;
    pool_.clear();
    dataSets_.clear();
}

TData& TData::Instance() {
    if (!instance)
        throw std::logic_error("the data module has not been created");
    return *instance;
}

bool TData::Exists() {
    return instance != nullptr;
}

void TData::connectService(wire::Connection& connection, bool startServer) {
    const ServerAddress& a = options_.address;
    const QString client = QStringLiteral("Sylvar");
    try {
        connection.connectToServer(a.host, a.port, client);
        return;
    } catch (const wire::WireError& e) {
        // A launch is tried only when the first attempt could not connect, starting is allowed and
        // the host is this machine. Any other error, or a failed launch, rethrows the first error.
        if (e.code() != wire::ErrorCode::ConnectFailed || !startServer || !IsThisMachine(a.host))
            throw;
        // options_.startServer, when set, is used instead of starting the SylvarS program.
        const bool started = options_.startServer ? options_.startServer(a)
                                                  : StartLocalServer(options_.programDir, a.port);
        if (!started)
            throw;
    }
    // The server was started just now: it answers once it has opened its database.
    QDeadlineTimer deadline(options_.startWait);
    for (;;) {
        try {
            connection.connectToServer(a.host, a.port, client);
            return;
        } catch (const wire::WireError& e) {
            // Retries every 200 ms while connections are refused; any other error, or an expired
            // startWait deadline, rethrows.
            if (e.code() != wire::ErrorCode::ConnectFailed || deadline.hasExpired())
                throw;
        }
        QThread::msleep(200);
    }
}

void TData::reconnect() {
    // A server started at creation and still not answering is not started
    // again: it either comes up by itself or is started by hand.
    for (wire::Connection* c : {cn_.get(), cnBb_.get()}) {
        // Only a connection that is down is retried, and with server starting off.
        if (!c->isConnected())
            connectService(*c, false);
    }
}

QStringList TData::UserCodes() {
    reconnect();
    return cn_->call(wire::ListUsersRequest{}).codes;
}

// Both connections sign in with the same request. cnBb_'s result is dropped, and a failure on
// either connection throws.
wire::SignInResult TData::SignIn(const QString& code, const QString& password, const QString& computerName) {
    reconnect();
    const wire::SignInRequest request{code, password, computerName};
    wire::SignInResult result = cn_->call(request);
    cnBb_->call(request);
    return result;
}

// Uses cn_ only and skips reconnect(), so a dropped connection shows up as the call's error.
void TData::ChangePassword(const QString& oldPassword, const QString& newPassword) {
    cn_->call(wire::ChangePasswordRequest{oldPassword, newPassword});
}

void TData::SetFilter(const QString& dataSet, const QString& expression, wire::Service service,
                      const QString& scope) {
    // Report filters go to cnBb_, and every other service's filters go to cn_.
    wire::Connection& c = service == wire::Service::Report ? *cnBb_ : *cn_;
    c.call(wire::SetFilterRequest{service, dataSet, expression, scope});
}

// A linear, case-insensitive search in which the first dataset added under a name wins.
ClientDataSet* TData::FindDataSet(const QString& name) {
    for (Entry& e : dataSets_) {
        if (e.dataSet->Name().compare(name, Qt::CaseInsensitive) == 0)
            return e.dataSet.get();
    }
    return nullptr;
}

ClientDataSet& TData::DataSet(const QString& name) {
    if (ClientDataSet* ds = FindDataSet(name))
        return *ds;
    throw DataSetError(QStringLiteral("no dataset %1 in the data module").arg(name));
}

// Matches either the source's own name ("s" + dataset name) or its dataset's name, so sKh and Kh
// both find Kh's source.
DataSource& TData::Source(const QString& name) {
    for (Entry& e : dataSets_) {
        if (e.source->Name().compare(name, Qt::CaseInsensitive) == 0 ||
            e.dataSet->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *e.source;
    }
    throw DataSetError(QStringLiteral("no data source %1 in the data module").arg(name));
}

QStringList TData::DataSetNames() const {
    QStringList names;
    for (const Entry& e : dataSets_)
        names.append(e.dataSet->Name());
    return names;
}

std::unique_ptr<ClientDataSet> TData::CopyDataSet(const QString& name, const QString& copyName) {
    for (const Entry& e : dataSets_) {
        if (e.dataSet->Name().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Built from the design snapshot, so events a window has since put on the shared dataset
        // are not copied. The copy is left closed, bound to no source, and owned by the caller.
        const Design& d = e.design;
        auto copy = std::make_unique<ClientDataSet>(copyName);
        copy->SetRemoteServer(cn_.get());
        copy->ProviderName = d.provider;
        copy->PacketRecords = d.packetRecords;
        copy->ReadOnly = d.readOnly;
        copy->AutoCalcFields = d.autoCalcFields;
        copy->CatalogueTables = d.catalogueTables;
        copy->KeyFields = d.keyFields;
        copy->NumberField = d.numberField;
        copy->AddedFields = d.addedFields;
        copy->SetupFields = d.setupFields;
        static_cast<DataSetEvents&>(*copy) = d.events;
        return copy;
    }
    throw DataSetError(QStringLiteral("no dataset %1 in the data module").arg(name));
}

ClientDataSet& TData::ScratchDataSet() {
    // The first closed dataset is reused. A caller that leaves its dataset open keeps that dataset
    // out of reuse.
    for (auto& ds : pool_) {
        if (!ds->Active()) {
            // Whatever the last caller left behind does not reach the next one.
            static_cast<DataSetEvents&>(*ds) = DataSetEvents{};
            ds->CommandText.clear();
            ds->Params = QVariantList();
            // Every reused dataset starts with 50 records per packet, whatever its last caller
            // set.
            ds->PacketRecords = 50;
            return *ds;
        }
    }
    // New datasets are named TMP0, TMP1 and so on by the pool's size, and read through cn_ with
    // the pTmp provider.
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("TMP%1").arg(pool_.size()));
    ds->SetRemoteServer(cn_.get());
    ds->ProviderName = QStringLiteral("pTmp");
    pool_.push_back(std::move(ds));
    return *pool_.back();
}

void TData::SetID(ClientDataSet& dataSet) {
    if (dataSet.State() != DataSetState::Insert)
        return;
    // The dataset's table: a picker's copy (KhHelp) numbers the rows of its list's.
    const QString table = dataSet.CatalogueTables.value(0, dataSet.Name());
    // The table is the first catalogue table, or the dataset's own name. A highest positive ID of
    // 41 gives 42, and a table without positive IDs gives 1, since the max select always returns a
    // row.
    FillFields(QStringLiteral("select iif(isnull(max(ID)), 1, max(ID)+1) from ") + table +
                   QStringLiteral(" where ID > 0"),
               dataSet, QStringLiteral("ID"), false);
}

ReconcileAction TData::ReconcileError(ClientDataSet&, const ReconcileErrorInfo& error) {
    const MessageButton answer = AppMessages().error(QStringLiteral("存盘错误"),
                                                     ReconcileMessage(error.message) + QStringLiteral(" 重试？"),
                                                     MessageButton::Yes | MessageButton::No);
    // Yes gives Refresh; No or any other answer gives Abort.
    return answer == MessageButton::Yes ? ReconcileAction::Refresh : ReconcileAction::Abort;
}

void TData::openIfClosed(const QString& name) {
    ClientDataSet& ds = DataSet(name);
    if (!ds.Active())
        ds.Open();
}

ClientDataSet& TData::add(const QString& name, const QString& provider, const QStringList& catalogue) {
    Entry e;
    e.dataSet = std::make_unique<ClientDataSet>(name);
    e.source = std::make_unique<DataSource>(QStringLiteral("s") + name);
    ClientDataSet& ds = *e.dataSet;
    ds.SetRemoteServer(cn_.get());
    ds.ProviderName = provider;
    // An explicit catalogue wins. Otherwise the dataset's name in capitals is used when the
    // catalogue knows that table, and if not there is no table and so no key fields.
    if (!catalogue.isEmpty()) {
        ds.CatalogueTables = catalogue;
    } else if (store::findTable(name)) {
        ds.CatalogueTables = {name.toUpper()};
    }
    // The key comes from the first catalogue table only, so HpCkXx takes CK's key.
    if (!ds.CatalogueTables.isEmpty()) {
        if (const store::Table* t = store::findTable(ds.CatalogueTables.front()))
            ds.KeyFields = t->key;
    }
    // Runs each time the fields are created; onSetup in setUpDataSets chains further setups after
    // this one.
    ds.SetupFields = [](ClientDataSet& d) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            Field& f = d.FieldAt(i);
            // Numbers are edited without thousands separators.
            if (f.IsNumeric() && !f.DisplayFormat.isEmpty() && f.EditFormat.isEmpty())
                f.EditFormat = EditFormatOf(f.DisplayFormat);
            // Only data fields are marked; calculated and client-only fields keep their Tag.
            if (f.Kind() == FieldKind::Data && (isIdentifier(f) || f.DataType() == FieldType::Boolean))
                f.Tag = kLeftOutOfQueries;
        }
    };
    // Every dataset's refused rows go through ReconcileError's retry dialog.
    ds.OnReconcileError = [this](ClientDataSet& d, const ReconcileErrorInfo& info) { return ReconcileError(d, info); };
    // The source is named s + the dataset name and is bound to that dataset.
    e.source->SetDataSet(&ds);
    dataSets_.push_back(std::move(e));
    return ds;
}

void TData::setUpDataSets() {
    // Provider names are p + the name, so Dq reads through pDq.
    const auto p = [](const QString& name) { return QStringLiteral("p") + name; };
    auto addSame = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            add(QString::fromLatin1(n), p(QString::fromLatin1(n)));
    };

    // Scratch datasets: any select or statement.
    for (const char* n : {"Tmp", "Tmpf", "Tmpl"})
        add(QString::fromLatin1(n), p(QString::fromLatin1(n)));

    // Application tables.
    for (const char* n : {"AppUserGroup", "AppUser", "AppGroupDesktopClass"}) {
        const QString name = QString::fromLatin1(n);
        // These three datasets read their whole table.
        add(name, p(name)).CommandText = QStringLiteral("select * from ") + name;
    }
    ClientDataSet& menu = add(QStringLiteral("AppMenu"), QStringLiteral("pAppMenu"));
    menu.CommandText = QStringLiteral("select * from AppMenu order by mIndex");
    menu.PacketRecords = -1;
    addSame({"AppSelect", "AppLog"});

    // Master data.
    addSame({"Dq", "Kh", "Gys", "Zh", "Sfkfs", "Srzclb", "Hplb", "Sjzl", "Cyjsdw", "Hphsff", "Ck", "Bm", "Yglb", "Yg",
             "Hp", "Qtkcbdlx"});
    // Catalogue CK comes before HPKC, so the key fields and SetID's numbering both come from CK.
    add(QStringLiteral("HpCkXx"), QStringLiteral("pHpCkXx"), {QStringLiteral("CK"), QStringLiteral("HPKC")});
    add(QStringLiteral("HpSjXx"), QStringLiteral("pHpSjXx"), {QStringLiteral("SJZL"), QStringLiteral("HPSJ")});
    DataSet(QStringLiteral("Kh")).AutoCalcFields = false;
    add(QStringLiteral("Hpkc"), QStringLiteral("pHpkc")).PacketRecords = 5;
    add(QStringLiteral("Hpsj"), QStringLiteral("pHpsj")).PacketRecords = 5;
    // Second copies of the master lists for pickers.
    for (const char* n : kPickerCopies) {
        const QString base = QString::fromLatin1(n);
        // KhHelp and the other copies use the master's provider (pKh) and table (KH). SetID
        // therefore numbers KH rows, and SettingsDataSetName maps the copy back to Kh.
        add(base + QStringLiteral("Help"), p(base), {base.toUpper()});
    }

    // Documents: the header, lines and give-back records of every kind.
    const QList<store::DocumentKind>& kinds = store::documentKinds();
    for (const store::DocumentKind& k : kinds) {
        // Every kind gets a header dataset; lines, give-back records and a second copy of the
        // lines are added only for kinds that have them.
        add(k.headerDataSet(), k.headerProvider);
        if (k.hasLines())
            add(k.lineDataSet(), k.lineProvider).NumberField = QStringLiteral("HH");
        if (!k.giveBack.table.isEmpty()) {
            // The give-back dataset is named after its provider minus its first character, the
            // reverse of the p + name rule.
            add(k.giveBack.provider.mid(1), k.giveBack.provider).NumberField = QStringLiteral("HH");
            // The document's lines once more, for the window that records what
            // is given back against them while the document's own window has
            // them open ("QtkcbdTh").
            add(k.lineDataSet() + QStringLiteral("Th"), k.lineProvider, {k.lineTable}).NumberField =
                QStringLiteral("HH");
        }
    }
    // Pickers of the parties' orders and goods documents read their header tables.
    for (const store::DocumentKind& k : kinds) {
        // Only order and goods kinds with a party get a read-only stem + Help picker over their
        // header table, read through p + stem + Help.
        const bool picked = k.role == store::DocumentRole::Order || k.role == store::DocumentRole::Goods;
        if (picked && k.party != store::Party::None) {
            const QString name = k.stem + QStringLiteral("Help");
            add(name, p(name), {k.headerTable}).ReadOnly = true;
        }
    }
    // Settlement and delivery histories and the goods of other-stock-change lines, over free SQL.
    add(QStringLiteral("XsSkgc"), QStringLiteral("pTmp"), {QStringLiteral("XSSKZB")});
    // These read free SQL through pTmp. Their catalogue still gave them a key in add, which is
    // cleared just below.
    add(QStringLiteral("CgFkgc"), QStringLiteral("pTmp"), {QStringLiteral("CGFKZB")});
    add(QStringLiteral("XsThgc"), QStringLiteral("pTmp"),
        {QStringLiteral("XSKD"), QStringLiteral("XSKDZB"), QStringLiteral("HP")});
    add(QStringLiteral("QtkcbdHpHelp"), QStringLiteral("pTmp"));
    // Cleared after add, which had taken the key of their first catalogue table; QtkcbdHpHelp had
    // no catalogue and so no key.
    for (const char* n : {"XsSkgc", "CgFkgc", "XsThgc", "QtkcbdHpHelp"})
        DataSet(QString::fromLatin1(n)).KeyFields.clear();

    // More settings of a dataset's fields, made each time the fields are created.
    auto onSetup = [this](const QString& name, std::function<void(ClientDataSet&)> install) {
        // Wraps the dataset's current SetupFields so the earlier setup runs first and install
        // after it. Setups therefore stack in the order they are added here.
        ClientDataSet& ds = DataSet(name);
        auto base = ds.SetupFields;
        ds.SetupFields = [base, install](ClientDataSet& d) {
            base(d);
            install(d);
        };
    };

    // ---- Calculated fields.
    const FieldDefinition amount{QStringLiteral("cJE"), FieldType::Float, FieldKind::Calculated,
                                 QStringLiteral("金额"), kAmount, 0};
    // A missing field counts as 0, so one calculation serves datasets that lack NSL or DJ.
    auto value = [](ClientDataSet& ds, const char* name) {
        const Field* f = ds.FindField(QString::fromLatin1(name));
        return f ? f->AsFloat() : 0.0;
    };
    // Lines with a rate: SL × DJ × NSL / 100.
    auto rateAmount = [value](ClientDataSet& ds) {
        // For example, SL 10, DJ 5 and NSL 13 give 10 × 5 × 0.13 = 6.5.
        ds.FieldByName(QStringLiteral("cJE")).SetValue(value(ds, "SL") * value(ds, "DJ") * (value(ds, "NSL") / 100));
    };
    // A line's amount as its kind computes it; typed amounts and allocations have none.
    for (const store::DocumentKind& k : kinds) {
        if (!k.hasLines())
            continue;
        ClientDataSet& ds = DataSet(k.lineDataSet());
        // Each case replaces AddedFields and OnCalcFields. The order-number step below appends to
        // both, so it has to run after this loop.
        switch (k.lineAmount) {
        case store::LineAmount::Priced:
            ds.AddedFields = {amount};
            ds.OnCalcFields = rateAmount;
            break;
        case store::LineAmount::Costed:
            ds.AddedFields = {amount};
            ds.OnCalcFields = [value](ClientDataSet& d) {
                d.FieldByName(QStringLiteral("cJE")).SetValue(value(d, "SL") * value(d, "DJ"));
            };
            break;
        case store::LineAmount::Revalued: {
            FieldDefinition change = amount;
            change.caption = QStringLiteral("调价金额");
            ds.AddedFields = {change};
            // The change of stock value the adjustment causes.
            ds.OnCalcFields = [value](ClientDataSet& d) {
                // For example, DJ 12, JDJ 10 and SL 5 give (12 − 10) × 5 = 10.
                d.FieldByName(QStringLiteral("cJE"))
                    .SetValue((value(d, "DJ") - value(d, "JDJ")) * value(d, "SL"));
            };
            break;
        }
        case store::LineAmount::Entered:
        case store::LineAmount::None:
            break;
        }
    }
    // Receipts and deliveries also show the number of the order a line was taken from,
    // looked up once per line and kept while the line stays in memory.
    for (const store::DocumentKind& k : kinds) {
        // Only goods kinds whose party also has an order kind get cDDBH; all other kinds are
        // skipped.
        const store::DocumentKind* orders = store::findDocumentKind(k.party, store::DocumentRole::Order);
        if (k.role != store::DocumentRole::Goods || !orders)
            continue;
        ClientDataSet& ds = DataSet(k.lineDataSet());
        ds.AddedFields.append(FieldDefinition{QStringLiteral("cDDBH"), FieldType::Text, FieldKind::Calculated,
                                              QStringLiteral("订单号"), QString(), 12});
        const QString lookup = QStringLiteral("select DJBH from %1 where ID = ").arg(orders->headerTable);
        // Runs the line's amount calculation first, then fills cDDBH. A DDID of 0 clears it, and a
        // filled number is kept, so the lookup runs once per line until the field is cleared
        // again.
        ds.OnCalcFields = [lineAmount = ds.OnCalcFields, value, lookup](ClientDataSet& d) {
            lineAmount(d);
            Field& number = d.FieldByName(QStringLiteral("cDDBH"));
            const double order = value(d, "DDID");
            if (order == 0)
                number.Clear();
            else if (number.AsString().isEmpty())
                number.SetValue(QueryScalar(lookup + ToNumberText(order)));
        };
    }

    // ---- Names kept beside a row's references, in the client only: the windows
    // that show them fill them (the employee and goods windows, the customer picker).
    const struct {
        const char* dataSet;
        const char* field;
        const char* reference; // the column naming the row, whose caption the name takes
        const char* table;     // whose MC the name is
    } names[] = {
        {"Yg", "cBMMC", "BMID", "BM"},       {"Yg", "cYGLBMC", "YGLBID", "YGLB"},
        {"Hp", "cHPLBMC", "HPLBID", "HPLB"}, {"HpHelp", "cHPLBMC", "HPLBID", "HPLB"},
        {"KhHelp", "cDQMC", "DQID", "DQ"},
    };
    // Each added field takes its caption from the reference column and its width from the named
    // table's MC, both from the catalogue. The reference is looked up in the dataset's first
    // catalogue table, which is HP for HpHelp.
    for (const auto& n : names) {
        ClientDataSet& ds = DataSet(QString::fromLatin1(n.dataSet));
        const store::Column* reference =
            store::findTable(ds.CatalogueTables.front())->column(QString::fromLatin1(n.reference));
        const store::Column* name = store::findTable(QString::fromLatin1(n.table))->column(QStringLiteral("MC"));
        ds.AddedFields.append(FieldDefinition{QString::fromLatin1(n.field), FieldType::Text, FieldKind::ClientOnly,
                                              reference->caption, QString(), name->width});
    }

    // ---- Fields left out of queries besides identifiers and flags: the date of
    // document lines (a document is found by its header's date) and the advance
    // balance and remainder of a settlement, figures of the moment it was entered.
    for (const store::DocumentKind& k : kinds) {
        // Collected for each kind, then installed through onSetup; fields a dataset lacks are
        // passed over.
        QList<std::pair<QString, QStringList>> leftOut;
        if (k.hasLines())
            leftOut.append({k.lineDataSet(), {QStringLiteral("RQ")}});
        if (k.role == store::DocumentRole::Settlement)
            leftOut.append({k.headerDataSet(), {QStringLiteral("JEA"), QStringLiteral("JEB")}});
        for (const auto& [name, fields] : leftOut) {
            onSetup(name, [fields](ClientDataSet& d) {
                for (const QString& f : fields) {
                    if (Field* field = d.FindField(f))
                        field->Tag = kLeftOutOfQueries;
                }
            });
        }
    }

    // ---- Text handlers, installed each time the fields are created.
    onSetup(QStringLiteral("Hphsff"), [](ClientDataSet& d) { setHandler(d, "LB", ConverHphsff); });
    for (const char* n : {"Hp", "HpHelp"})
        onSetup(QString::fromLatin1(n), [](ClientDataSet& d) { setHandler(d, "HPSXID", ConverHphsff); });
    // NSL shows with a % sign in XsThgc and in every priced line dataset.
    QStringList rated = {QStringLiteral("XsThgc")};
    for (const store::DocumentKind& k : kinds) {
        if (k.lineAmount == store::LineAmount::Priced)
            rated.append(k.lineDataSet());
    }
    for (const QString& n : rated)
        onSetup(n, [](ClientDataSet& d) { setHandler(d, "NSL", NSLGetText); });
    onSetup(QStringLiteral("Zh"), [](ClientDataSet& d) { setHandler(d, "YHL", ZhYHLGetText); });
    // Amounts the queries work out, which no catalogue column describes.
    auto amounts = [&onSetup](const QString& name, QStringList fields) {
        // Fields are found by name at setup time, so a query that does not return one is left
        // alone. Each found field gets kAmount for display and its edit form for editing.
        onSetup(name, [fields = std::move(fields)](ClientDataSet& d) {
            for (const QString& field : fields) {
                if (Field* f = d.FindField(field)) {
                    f->DisplayFormat = kAmount;
                    f->EditFormat = EditFormatOf(kAmount);
                }
            }
        });
    };
    // The settlements of one goods document: their totals and shares.
    for (const char* n : {"CgFkgc", "XsSkgc"})
        amounts(QString::fromLatin1(n), {QStringLiteral("ZJE"), QStringLiteral("BCJE")});
    // A settlement line's document: its amount, settled before and open without this settlement.
    for (const store::DocumentKind& k : kinds) {
        if (k.role == store::DocumentRole::Settlement)
            amounts(k.lineDataSet(), {QStringLiteral("aDDJE"), QStringLiteral("aYFJE"), QStringLiteral("aMFJE"),
                                      QStringLiteral("aYSJE"), QStringLiteral("aMSJE")});
    }
    // A goods document's money settled and still open, as its list works them out.
    for (const store::DocumentKind& k : kinds) {
        if (k.role == store::DocumentRole::Goods && k.party != store::Party::None)
            amounts(k.headerDataSet(), {QStringLiteral("YFJE1"), QStringLiteral("MFJE"), QStringLiteral("YSJE1"),
                                        QStringLiteral("MSJE")});
    }
    for (const char* n : {"Srzclb", "SrzclbHelp"})
        onSetup(QString::fromLatin1(n), [](ClientDataSet& d) { setHandler(d, "SRL", SrzclbSRLGetText); });
    onSetup(QStringLiteral("Qtkcbdlx"), [](ClientDataSet& d) {
        setHandler(d, "RKL", QtkcbdlxRKLGetText);
        setHandler(d, "THBZ", QtkcbdlxTHBZGetText);
    });
    onSetup(QStringLiteral("Yg"), [](ClientDataSet& d) { setHandler(d, "JSFF", YgJSFFGetText); });
    // mCaption gets the indenting text handler and the label 项目.
    onSetup(QStringLiteral("AppMenu"), [](ClientDataSet& d) {
        setHandler(d, "mCaption", AppMenumCaptionGetText);
        if (Field* f = d.FindField(QStringLiteral("mCaption")))
            f->DisplayLabel = QStringLiteral("项目");
    });

    // ---- Before opening a document header, the lookups its display needs.
    auto opensFirst = [this](const QString& name, QStringList lookups) {
        // Assigns BeforeOpen rather than chaining it, so a later opensFirst on the same dataset
        // replaces the earlier list.
        DataSet(name).BeforeOpen = [this, lookups](ClientDataSet&) {
            for (const QString& l : lookups)
                openIfClosed(l);
        };
    };
    // A header opens the lists its columns choose from: payment methods,
    // warehouses, kinds of stock change, accounts.
    const struct {
        const char* dataSet;
        std::initializer_list<const char*> columns;
    } lookups[] = {
        {"Sfkfs", {"SFKFSID"}},
        {"Ck", {"CKID", "DCCID", "DRCID"}},
        {"Qtkcbdlx", {"QTKCBDLXID"}},
        {"Zh", {"ZHID", "ZCZHID", "ZRZHID"}},
    };
    // A header opens a list when its table has any of that list's columns. For example, a header
    // with CKID and ZHID opens Ck and Zh before opening itself.
    for (const store::DocumentKind& k : kinds) {
        const store::Table* header = store::findTable(k.headerTable);
        QStringList opened;
        for (const auto& l : lookups) {
            if (std::any_of(l.columns.begin(), l.columns.end(),
                            [header](const char* c) { return header->column(QString::fromLatin1(c)); }))
                opened.append(QString::fromLatin1(l.dataSet));
        }
        if (!opened.isEmpty())
            opensFirst(k.headerDataSet(), opened);
    }
    // Sfkfs opens Zh in turn, so a header that opens Sfkfs also gets Zh through Sfkfs's own
    // BeforeOpen.
    opensFirst(QStringLiteral("Sfkfs"), {QStringLiteral("Zh")});

    // The design as made here: windows borrow the events of the shared
    // datasets later, and copies (CopyDataSet) take none of theirs.
    for (Entry& e : dataSets_) {
        // Taken last, after every setting above, so anything set on a dataset after construction
        // is left out of its design.
        const ClientDataSet& ds = *e.dataSet;
        // The events are copied out of the dataset as a DataSetEvents slice, so the design keeps
        // its own handlers apart from the live dataset's.
        e.design = Design{ds.ProviderName,    ds.PacketRecords, ds.ReadOnly,    ds.AutoCalcFields,
                          ds.CatalogueTables, ds.KeyFields,     ds.NumberField, ds.AddedFields,
                          ds.SetupFields,     static_cast<const DataSetEvents&>(ds)};
    }
}

} // namespace sylvar::client
