// Every statement the client and the reports compose, run through the
// translator against the fixture database, checked against the rows the
// client's dialect defines. Placeholders of the composed texts carry
// concrete values here.

#include "fixture.h"

#include <algorithm>

namespace sylvar::sql::testing {
namespace {

// One statement with the rows it must yield; check() runs it through Fixture::rows and compares
// the rendered texts either in sequence or after sorting both sides.
struct Case {
    // The dialect text as the client composes it; in headerCases it is only the tail appended to
    // HeaderCgsh, starting at a where or an order by clause.
    const char* sql;
    // Names are matched case-insensitively against the translation's result columns, and a name
    // that is missing throws, which check() turns into a failure that prints the translated SQL.
    const char* columns;  // result columns to compare, "," separated; empty: all
    // Cells are rendered by cellText, so a null cell reads as the text null (as in
    // "B1|null|是|null") and an empty text leaves nothing between the bars.
    QStringList expected; // rows, cells joined by "|"; compared in order when the text orders
    // The written statement's own rows are dropped; the columns field then applies to this select,
    // and whether its text contains order by decides how its rows are compared.
    const char* verify = nullptr; // for a statement that writes: a select whose rows are compared instead
};

// Shared head of the document-list query; it ends in a space so each suffix in headerCases can
// follow it directly. Worked from the first header case: the CGLX=2 row takes YFJE1 from YFJE, 40,
// and MFJE = JE - YFJE1 = 100 - 40 = 60, while the CGLX=1 row takes YFJE1 = JE = 30, so its MFJE
// is 0.
const char* const HeaderCgsh =
    "select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, switch(CGLX=1,'现款', CGLX=2,'挂帐') as aCGLX, "
    "switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, "
    "C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, "
    "Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, "
    "Z left join H on Z.ZHID = H.ID ";

// Cases run in order against one database, so writes carry forward: the AppDate row gets SETDATE
// and then DEFAULDATE updated, is deleted, after which count(*) over AppDate must be 0, and the
// inserted zero SETDATE must read back as 1899-12-30. The next-number idiom iif(isnull(max(ID)),
// 1, max(ID)+1) yields 3 over CGSHZB, whose positive IDs reach 2, and 1 over LLZB, where max over
// no rows is null. The LL040305% lookup expects no row, an empty list.
const Case cases[] = {
    // Data module and identifiers.
    {"select * from AppUserGroup", "", {"系统组|"}},
    {"select * from AppUser", "ID,uCode,gName", {"1|SYS|系统组"}},
    {"select * from AppGroupDesktopClass", "", {"系统组|常用"}},
    {"select * from AppMenu order by mIndex", "mName", {"mnuCg", "mnuXs"}},
    {"select iif(isnull(max(ID)), 1, max(ID)+1) from CGSHZB where ID > 0", "", {"3"}},
    {"select iif(isnull(max(ID)), 1, max(ID)+1) from LLZB where ID > 0", "", {"1"}},
    {"select count(*) from CGSH where HPID = 1", "", {"1"}},
    // Master-data lists and lookups.
    {"select H.*, (select top 1 0 from HP ) as Tmp, (select sum(JCS) from HPKC where HPID=H.ID) as aZKCL, "
     "iif(ZT,'是','否') as aZT, switch(HPSXID=1,'库存商品', HPSXID=2,'服务/劳务', HPSXID=3,'其它收入', "
     "HPSXID=4,'其它支出', HPSXID=5,'折扣') as aHPSX, L.MC as aHPLBMC from HP H inner join HPLB L on "
     "H.HPLBID=L.ID where not H.ZT order by BH",
     "BH,Tmp,aZKCL,aZT,aHPSX,aHPLBMC",
     {"A1|0|15|否|库存商品|五金", "A2|0|0|否|服务/劳务|五金"}},
    {"select H.*, (select top 1 0 from HP ) as Tmp, (select sum(JCS) from HPKC where HPID=H.ID) as aZKCL, "
     "iif(ZT,'是','否') as aZT, switch(HPSXID=1,'库存商品', HPSXID=2,'服务/劳务', HPSXID=3,'其它收入', "
     "HPSXID=4,'其它支出', HPSXID=5,'折扣') as aHPSX, L.MC as aHPLBMC from HP H inner join HPLB L on "
     "H.HPLBID=L.ID where H.ZT order by BH",
     "BH,aZKCL,aZT,aHPSX", {"B1|null|是|null"}},
    {"select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K inner join DQ D on K.DQID=D.ID where not K.ZT order by K.BH",
     "BH,aDQMC,aSJJE", {"K001|华东|70"}},
    {"select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K inner join DQ D on K.DQID=D.ID where K.ZT order by K.BH",
     "BH,aDQMC,aSJJE", {"K002|华北|50"}},
    {"select K.*,D.MC as aDQMC, K.QMJE-K.YXJE as aSJJE from KH K inner join DQ D on K.DQID=D.ID  order by K.BH",
     "BH", {"K001", "K002"}},
    {"select *,QMJE-YXJE as aSJJE from GYS where not ZT order by BH", "BH,aSJJE", {"G001|150"}},
    {"select *,QMJE-YXJE as aSJJE from GYS where ZT order by BH", "BH,aSJJE", {"G002|0"}},
    {"select Y.*, B.MC as aBMMC, L.MC as aYGLBMC, iif(YWYBZ, '是', '否') as aYWYBZ, switch(JSFF=1, '月薪', "
     "JSFF=2, '计件') as aJSFF, iif(LZ, '是', '否') as aLZ from YG Y, BM B, YGLB L, Y left join B on "
     "Y.BMID = B.ID, Y left join L on Y.YGLBID = L.ID where not Y.LZ order by BH",
     "XM,aBMMC,aYGLBMC,aYWYBZ,aJSFF,aLZ", {"张三|销售部|正式|是|月薪|否", "李四|null|null|否|计件|否"}},
    {"select Y.*, B.MC as aBMMC, L.MC as aYGLBMC, iif(YWYBZ, '是', '否') as aYWYBZ, switch(JSFF=1, '月薪', "
     "JSFF=2, '计件') as aJSFF, iif(LZ, '是', '否') as aLZ from YG Y, BM B, YGLB L, Y left join B on "
     "Y.BMID = B.ID, Y left join L on Y.YGLBID = L.ID  order by BH",
     "XM,aLZ", {"张三|否", "李四|否", "王五|是"}},
    {"select XM from YG where YWYBZ order by BH", "", {"张三", "王五"}},
    {"select XM from YG order by BH", "", {"张三", "李四", "王五"}},
    // Document windows, pickers and lists.
    {"select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW from CGSH M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1",
     "HH,aBH,aPM,SL", {"1|A1|螺丝 M3|6", "2|A2|螺母|5"}},
    {"select top 1 DJBH from CGSHZB where ID > 0 and DJBH like 'CS0403%' order by DJBH desc", "", {"CS0403070001"}},
    {"select top 1 DJBH from CGSHZB where ID > 0 and DJBH like 'CS040306%' order by DJBH desc", "", {"CS0403060001"}},
    {"select top 1 DJBH from LLZB where ID > 0 and DJBH like 'LL040305%' order by DJBH desc", "", {}},
    {"select * from AppDate where uId = 1 and DATASET = 'Cgshzb' and FIELDNAME = 'RQ'", "SETDATE,DEFAULDATE",
     {"2004-03-01|2"}},
    {"update AppDate set SETDATE = #2004-3-5# where uId = 1 and DATASET = 'Cgshzb' and FIELDNAME = 'RQ'", "",
     {"2004-03-05"}, "select SETDATE from AppDate where uId = 1"},
    {"select M.*, H.BH as aBH, (select sum(SL) from CGSH where DDID=M.ZBID and HPID=M.HPID) as aSHSL from CGDD M, "
     "HP H where M.HPID = H.ID and M.ZBID = 1",
     "HH,aBH,aSHSL", {"1|A1|6", "2|A2|5"}},
    {"select M.*, H.BH as aBH from CGSH M, HP H where M.HPID = H.ID and M.ZBID = 1", "HH,aBH,DJ,NSL",
     {"1|A1|10|100", "2|A2|2|17"}},
    {"select H.BH as aBH, H.PM as aPM, H.DW as aDW from HP H,QTKCBD Q where H.ID=Q.HPID and Q.ZBID = 1", "",
     {"A1|螺丝 M3|个", "A2|螺母|个"}},
    {"select M.*, (select HH from CGDD where CGDD.ZBID=M.ZBID and CGDD.HH=M.HH) as TMP, (select sum(SL) from CGSH "
     "where DDID=M.ZBID and HPID=M.HPID) as aSHSL, iif(M.SL > aSHSL, M.SL - aSHSL, 0) as aMSSL, H.BH as aBH, "
     "H.PM as aPM, H.DW as aDW from CGDD M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1",
     "HH,TMP,aSHSL,aMSSL,aBH", {"1|1|6|4|A1", "2|2|5|0|A2"}},
    {"select M.*, D.DJBH as aDDBH, D.RQ as aDDRQ, D.JE as aDDJE, D.YFJE - M.JE as aYFJE, D.JE - D.YFJE + M.JE as "
     "aMFJE from CGFK M, CGSHZB D, M inner join D on M.DDID=D.ID where M.ZBID = 1",
     "HH,aDDBH,aDDRQ,aDDJE,aYFJE,aMFJE", {"1|CS0403060001|2004-03-06|100|0|100", "2|CS0403070001|2004-03-07|30|0|30"}},
    {"select * from CGFKZB where ID = 1", "DJBH,SYJY,JEA", {"CF0403080001|0|40"}},
    {"select F.DDID, F.JE as BDJE, S.DJBH, S.RQ, S.JE, S.YFJE from CGFK F, CGSHZB S where F.DDID = S.ID and ZBID = 1",
     "", {"1|40|CS0403060001|2004-03-06|100|40", "2|0|CS0403070001|2004-03-07|30|0"}},
    {"select * from CGSHZB where CGLX = 2 and GYSID = 1 and JE > YFJE order by ID", "ID,DJBH", {"1|CS0403060001"}},
    {"select JE from CGFK where ZBID = 1", "", {"40", "0"}},
    {"select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from CGFKZB Z, CGFK M where Z.ID=M.ZBID and M.JE <> 0 and "
     "M.DDID = 1 order by Z.DJBH",
     "", {"CF0403080001|2004-03-08|40|40"}},
    {"select M.*, (select HH from XSDD where XSDD.ZBID=M.ZBID and XSDD.HH=M.HH) as TMP, (select sum(SL) from XSKD "
     "where DDID=M.ZBID and HPID=M.HPID) as aYTSL, iif(M.SL > aYTSL, M.SL - aYTSL, 0) as aMTSL, H.BH as aBH, H.PM "
     "as aPM, H.DW as aDW from XSDD M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1",
     "HH,aYTSL,aMTSL,aBH", {"1|2|1|A1"}},
    {"select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW from XSKD M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1 "
     " order by M.HH",
     "HH,aBH", {"1|A1", "2|A2"}},
    {"select M.*, D.DJBH as aDDBH, D.RQ+D.SKQX as aSKQX, D.JE as aDDJE, D.YSJE - M.JE as aYSJE, D.JE - D.YSJE + "
     "M.JE as aMSJE from XSSK M, XSKDZB D, M inner join D on M.DDID=D.ID where M.ZBID = 1",
     "aDDBH,aSKQX,aDDJE,aYSJE,aMSJE", {"XK0403050001|2004-04-04|100|0|100"}},
    {"select SJ from HPSJ where HPID = 1 and SJZLID = 1", "", {"12.5"}},
    {"select XYED, QMJE from KH where ID = 1", "", {"500|100"}},
    {"select * from XSKDZB where XSLX = 2 and KHID = 1 and JE > YSJE order by ID", "ID", {"1"}},
    {"select F.DDID, F.JE as BDJE, S.DJBH, S.RQ+ S.SKQX as aSKQX, S.JE, S.YSJE from XSSK F, XSKDZB S where F.DDID = "
     "S.ID and ZBID = 1",
     "", {"1|25|XK0403050001|2004-04-04|100|25"}},
    {"select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from XSSKZB Z,XSSK M where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = 1 "
     "order by Z.DJBH",
     "", {"XS0403100001|2004-03-10|25|25"}},
    {"select Z.DJBH, Z.RQ, H.BH, H.PM, H.DW, M.SL, M.DJ, M.NSL, M.SL * M.DJ * (M.NSL / 100) as JE from XSKDZB Z, "
     "XSKD M, HP H where Z.ID = M.ZBID and M.HPID = H.ID and M.DDID = 0",
     "DJBH,SL,DJ,NSL,JE", {"XK0403050001|4|2.5|17|1.7", "XK0403200001|1|2.675|100|2.675"}},
    {"select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW from QTKCBD M, HP H, M inner join H on M.HPID=H.ID where ZBID = 1",
     "HH,aBH", {"1|A1", "2|A2"}},
    {"update THGC set DJ = 5.5 where ZBID = 1 and HPID = 2", "", {"1|9.5", "2|5.5"},
     "select HPID, DJ from THGC where ZBID = 1"},
    {"select H.BH as aBH, H.PM as aPM, H.DW as aDW, Q.SL - Q.THSL as aMTSL from HP H,QTKCBD Q where Q.SL > Q.THSL and "
     "H.ID=Q.HPID and Q.ZBID = 1",
     "aBH,aMTSL", {"A1|3"}},
    {"select DJ from QTKCBD where ZBID = 1 and HPID = 1", "", {"9.5"}},
    {"select sum(SL) as aTHSL from THGC where ZBID = 1 and HPID = 2", "", {"2"}},
    {"select M.*, L.BH as aBH, L.MC as aMC from FYKZ M, SRZCLB L, M inner join L on M.SRZCLBID=L.ID where ZBID = 1",
     "aBH,aMC,JE", {"Z01|房租|300"}},
    {"select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, ZH ZR, Z left join ZC on Z.ZCZHID = ZC.ID, "
     "Z left join ZR on Z.ZRZHID = ZR.ID where Z.ID = 2",
     "ID,JE,aZCZHMC,aZRZHMC", {"2|10|现金|null"}},
    {"select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z, ZH ZC, ZH ZR, Z left join ZC on Z.ZCZHID = ZC.ID, "
     "Z left join ZR on Z.ZRZHID = ZR.ID order by RQ",
     "ID,aZCZHMC,aZRZHMC", {"1|现金|工行", "2|现金|null"}},
    {"select * from CHTJZB where RQ between #2004-03-01# and #2004-03-31# order by DJBH", "DJBH", {"TJ0403050001"}},
    {"select * from CHTJZB  order by DJBH", "DJBH", {"TJ0403050001", "TJ0404010001"}},
    {"select * from AppSort where uID = 1 and FormCaption = 'frmCgshzbDBGrid1'", "iFields,iCaption", {"DJBH|单号"}},
    {"update AppDate set DEFAULDATE = 1 where uId = 1 and DATASET = 'Cgshzb' and FIELDNAME = 'RQ'", "", {"1"},
     "select DEFAULDATE from AppDate"},
    {"delete from AppDate where uId = 1 and DATASET = 'Cgshzb' and FIELDNAME = 'RQ'", "", {"0"},
     "select count(*) from AppDate"},
    {"insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) values (1, 'Xskdzb', 'RQ', 0, 1)", "",
     {"1899-12-30|1"}, "select SETDATE, DEFAULDATE from AppDate where DATASET = 'Xskdzb'"},
};

// The document-list header query: the comma list joined by alias is one chain
// (inner joins drop the opening balance without warehouse, left joins keep
// the receipt without payment method and account); YFJE1 is reused by MFJE.
const Case headerCases[] = {
    {"where Z.RQ between #2004-03-01# and #2004-03-31# order by Z.DJBH",
     "DJBH,YFJE1,MFJE,aCGLX,aFPLX,aGYSMC,aCKMC,aSFKFSMC,aZHMC",
     {"CS0403060001|40|60|挂帐|收据|供一|主仓|null|null", "CS0403070001|30|0|现款|增值税发票|供一|主仓|现金支付|现金"}},
    {"where Z.ID = 2 order by Z.DJBH", "ID,MFJE", {"2|0"}},
    {"order by Z.DJBH", "ID", {"1", "2"}},
};

// Report queries as the report windows compose them: derived tables over
// unions of document lines, grouping, rounding through val(format()), date
// arithmetic and ageing, one-row selects joined by union all.
const Case reportCases[] = {
    {"select K.BH, K.MC, S.JEA, S.JEA as JEB, S.JEA + S.JEA as JEC from (select KHID, sum(SL1 * DJ * NSL / 100) as JEA "
     "from (select Z.KHID, M.SL as SL1, M.DJ, M.NSL from XSKDZB Z, XSKD M where Z.ID = M.ZBID and M.RQ between "
     "#2004-3-1# and #2004-3-31# union all select Z.KHID, -M.SL, M.DJ, M.NSL from XSTHZB Z, XSTH M where Z.ID = "
     "M.ZBID and M.RQ between #2004-3-1# and #2004-3-31#) group by KHID) S inner join KH K on S.KHID = K.ID order by K.BH",
     "", {"K001|华联|14.375|14.375|28.75"}},
    {"select DJBH, val(format(SL1 * DJ * NSL / 100, '0.00')) as JEA from (select Z.DJBH, M.SL as SL1, M.DJ, M.NSL from "
     "XSKDZB Z, XSKD M where Z.ID = M.ZBID) where DJBH = 'XK0403200001'",
     "", {"XK0403200001|2.68"}},
    {"select M.YF, S.JEA from (select 1 as YF from DQ where ID = 1 union all select 2 from DQ where ID = 1 union all "
     "select 3 from DQ where ID = 1) M left join (select month(RQ) as YF, sum(SL1 * DJ) as JEA from (select M.RQ, M.SL as "
     "SL1, M.DJ from XSKDZB Z, XSKD M where Z.ID = M.ZBID and M.RQ between #2004-01-01# and #2004-12-31# union all "
     "select M.RQ, -M.SL, M.DJ from XSTHZB Z, XSTH M where Z.ID = M.ZBID and M.RQ between #2004-01-01# and "
     "#2004-12-31#) group by month(RQ)) S on M.YF = S.YF order by M.YF",
     "", {"1|null", "2|null", "3|22.675"}},
    {"select 1 as YF union all select 2 union all select 3", "", {"1", "2", "3"}},
    {"select DJBH, #2004-04-30# - RQ + 1 as TS_1, JE - YSJE as MSJE from XSKDZB where ID > 0 and XSLX <> 1 and JE > YSJE",
     "", {"XK0403050001|57|75"}},
    {"select ID, DJBH, RQ + SKQX as XDRQ, JE - YSJE as MSJE from XSKDZB where ID > 0 and XSLX <> 1 and JE > YSJE and "
     "RQ + SKQX < #2004-04-05# order by RQ + SKQX, DJBH",
     "", {"1|XK0403050001|2004-04-04|75"}},
    {"select ID from XSKDZB where ID > 0 and XSLX <> 1 and JE > YSJE and RQ + SKQX < #2004-04-04#", "", {}},
    {"select ID from XSKDZB where ID > 0 and RQ + SKQX >= #2004-04-04# and (RQ - #2004-04-04# + SKQX + 1) <= 1", "",
     {"1"}},
    {"select format(RQ, 'yyyy-mm') as YF, sum(JE) as JE from XSKDZB where ID > 0 group by format(RQ, 'yyyy-mm') order by 1",
     "", {"2004-03|102.68"}},
    {"select year(RQ) as Y, month(RQ) as M, day(RQ) as D from CGSHZB where ID = 1", "", {"2004|3|6"}},
    {"select '1至30天' as MC, val(format(sum(JE - YSJE), '0.00')) as JE from XSKDZB where ID > 0 union all "
     "select '31至60天', 0 from XSKDZB where ID = 1",
     "", {"1至30天|75", "31至60天|0"}},
    {"select '挂帐采购' as LX, RQ, ID, DJBH, JE from CGSHZB where ID > 0 and RQ between #2004-3-1# and #2004-3-31# "
     "union all select '采购付款', RQ, ID, DJBH, JE from CGFKZB where RQ between #2004-3-1# and #2004-3-31# "
     "order by RQ desc, DJBH",
     "LX,DJBH", {"采购付款|CF0403080001", "挂帐采购|CS0403070001", "挂帐采购|CS0403060001"}},
    {"select YWY, sum(JE) as XSJE, sum(iif(XSLX = 1, JE, 0)) + sum(YSJE) as YSJE1 from XSKDZB where RQ between "
     "#2004-03-01# and #2004-03-31# group by YWY order by YWY",
     "", {"|2.68|5.36", "张三|100|25"}},
    {"select Z.ID, iif(Z.ZT, '中止执行', iif(exists (select * from XSDD D where D.ZBID = Z.ID and D.SL > (select "
     "val(format(sum(SL), '0.000')) from XSKD where DDID = Z.ID and HPID = D.HPID)), '正在执行', '执行完毕')) as DDZT "
     "from XSDDZB Z, KH K where Z.KHID = K.ID",
     "", {"1|正在执行"}},
    {"select count(*) from XSKD where HPID in (select ID from HP where HPLBID = 1) and NSL not in (17) and not exists "
     "(select * from HP where ID = 99)",
     "", {"2"}},
    {"select distinct HPID from CGSH where ZBID = 1 and HPID between 1 and 2", "", {"1", "2"}},
    {"select HPID, count(*) as N from CGSH group by HPID having count(*) > 1", "", {"2|2"}},
    {"select BH from HP where PM like '%螺%' order by BH", "", {"A1", "A2"}},
    {"select M.HH, H.BH, L.MC from (CGSH M inner join HP H on M.HPID = H.ID) inner join HPLB L on H.HPLBID = L.ID "
     "where M.ZBID = 1",
     "", {"1|A1|五金", "2|A2|五金"}},
    {"select K.BH, D.MC from KH K left join DQ D on K.DQID = D.ID order by K.BH", "", {"K001|华东", "K002|华北", "K003|null"}},
    {"insert into HPKC (CKID, HPID, QCS, JCS) select 2, ID, 0, 0 from HP where ID = 2", "", {"2"},
     "select count(*) from HPKC where CKID = 2"},
    {"update HP set JQJ = (select sum(JCS) from HPKC where HPID = HP.ID) where ID = 1", "", {"15"},
     "select JQJ from HP where ID = 1"},
    {"insert into ZH (ID, MC, YHL) values (3, '新户', True)", "", {"1"}, "select YHL from ZH where ID = 3"},
    {"select MC from SRZCLB where SRL = False", "", {"房租"}},
    {"select MC from SRZCLB where SRL = True", "", {"利息"}},
};

// Both lists are sorted the same way before comparing, so an unordered result matches whatever
// order the engine returns its rows in, while a repeated row still has to appear as often as
// expected.
QStringList sorted(QStringList rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adds only check() to the fixture; every test below feeds its case table through it.
class Corpus : public Fixture {
protected:
    // Renders the rows of sql, or of c.verify after sql has run, and compares them with
    // c.expected; the full statement text is attached to every failure inside through the scoped
    // trace.
    void check(const Case& c, const QString& sql) {
        SCOPED_TRACE(sql.toStdString());
        QStringList actual;
        const QString columnList = QString::fromUtf8(c.columns);
        // An empty columns text means every result column; splitting it would instead ask rows()
        // for one column with an empty name.
        const QStringList columns = columnList.isEmpty() ? QStringList() : columnList.split(u',');
        QString query = sql;
        try {
            // For a writing case the statement runs first with its rows ignored, and only then is
            // query switched to the verify select, so the select sees the write.
            if (c.verify) {
                rows(sql);
                query = QString::fromUtf8(c.verify);
            }
            actual = rows(query, columns);
        } catch (const std::exception& e) {
            // FAIL() returns from check, so no comparison follows; query is still sql if the write
            // threw and the verify text if the read threw, so the printed translation belongs to
            // the statement that failed.
            FAIL() << e.what() << "\n" << translate(query).sql.toStdString();
        }
        // Any occurrence of order by, in any letter case and even inside a subquery, makes the
        // comparison ordered; the AppMenu case, for instance, must yield mnuCg before mnuXs.
        const bool ordered = query.contains(QLatin1String("order by"), Qt::CaseInsensitive);
        if (ordered)
            EXPECT_EQ(actual, c.expected) << translate(query).sql.toStdString();
        else
            EXPECT_EQ(sorted(actual), sorted(c.expected)) << translate(query).sql.toStdString();
    }
};

// Each TEST_F gets a fresh fixture, so the three tests start from the same fixture.sql data and
// only cases within one test share their writes.
TEST_F(Corpus, ClientStatementsReturnTheRowsOfTheDialect) {
    for (const Case& c : cases)
        check(c, QString::fromUtf8(c.sql));
}

// The checked text is HeaderCgsh plus the suffix, so the suffix's order by makes these comparisons
// ordered; the bare order by case expects IDs 1 and 2 only.
TEST_F(Corpus, DocumentListHeaderQueryKeepsJoinKindsAndReusesAliases) {
    for (const Case& c : headerCases)
        check(c, QString::fromUtf8(HeaderCgsh) + QString::fromUtf8(c.sql));
}

// The ageing cases turn on the sale XK0403050001, whose expected values put RQ at 2004-03-05 and
// SKQX at 30: #2004-04-30# - RQ + 1 is 26 March days plus 30 April days plus 1, 57; RQ + SKQX is
// 2004-04-04, passing < #2004-04-05# but not < #2004-04-04#; RQ - #2004-04-04# + SKQX + 1 = -30 +
// 30 + 1 = 1. Rounding through val(format(2.675, '0.00')) must give 2.68.
TEST_F(Corpus, ReportQueriesReturnTheRowsOfTheDialect) {
    for (const Case& c : reportCases)
        check(c, QString::fromUtf8(c.sql));
}

} // namespace
} // namespace sylvar::sql::testing
