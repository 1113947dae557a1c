-- A few rows per table, enough for every corpus statement to return rows
-- and for the traps to show: a line whose goods row is missing (inner join
-- drops it), headers without payment method or account (left join keeps
-- them), an opening-balance header with a negative ID.
INSERT INTO DQ (ID, MC) VALUES (1, '华东'), (2, '华北');
INSERT INTO KH (ID, BH, MC, DQID, LXR, QCJE, YXJE, QMJE, XYED, ZT) VALUES
  (1, 'K001', '华联', 1, '王', 0, 30, 100, 500, 0),
  (2, 'K002', '东方', 2, '李', 0, 0, 50, 0, 1),
  (3, 'K003', '无地区', 9, '', 0, 0, 0, 0, 0);
INSERT INTO GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) VALUES
  (1, 'G001', '供一', 20, 50, 200, 0), (2, 'G002', '供二', 0, 0, 0, 1);
INSERT INTO HPLB (ID, MC) VALUES (1, '五金'), (2, '电子');
INSERT INTO HP (ID, BH, HPLBID, PM, DW, HPSXID, JJ, JQJ, ZT, ITMP) VALUES
  (1, 'A1', 1, '螺丝 M3', '个', 1, 10, 9.5, 0, 0),
  (2, 'A2', 1, '螺母', '个', 2, 2, 2, 0, 0),
  (3, 'B1', 2, '电阻', '只', 7, 1, 1, 1, 0);
INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '主仓'), (2, 2, '副仓');
INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, 1, 0, 10), (2, 1, 0, 5), (1, 2, 0, 0);
INSERT INTO HPSJ (SJZLID, HPID, SJ) VALUES (1, 1, 12.5);
INSERT INTO SJZL (ID, XH, MC) VALUES (1, 1, '零售价');
INSERT INTO ZH (ID, MC, YHL, QCJE, QMJE) VALUES (1, '现金', 0, 0, 1000), (2, '工行', 1, 0, 5000);
INSERT INTO SFKFS (ID, MC, ZHID) VALUES (1, '现金支付', 1);
INSERT INTO SRZCLB (ID, BH, MC, SRL) VALUES (1, 'Z01', '房租', 0), (2, 'S01', '利息', 1);
INSERT INTO BM (ID, MC) VALUES (1, '销售部');
INSERT INTO YGLB (ID, MC) VALUES (1, '正式');
INSERT INTO YG (ID, BH, XM, BMID, YGLBID, JSFF, YWYBZ, LZ) VALUES
  (1, '01', '张三', 1, 1, 1, 1, 0),
  (2, '02', '李四', 9, NULL, 2, 0, 0),
  (3, '03', '王五', 1, 1, 1, 1, 1);
INSERT INTO CGDDZB (ID, DJBH, RQ, JE, GYSID, ZT) VALUES (1, 'CD0403050001', '2004-03-05', 110, 1, 0);
INSERT INTO CGDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) VALUES
  (1, 1, '2004-03-05', 1, 10, 10, 100), (1, 2, '2004-03-05', 2, 5, 2, 100);
INSERT INTO CGSHZB (ID, DJBH, RQ, JE, GYSID, CKID, CGLX, SFKFSID, ZHID, FPLX, YFJE) VALUES
  (1, 'CS0403060001', '2004-03-06', 100, 1, 1, 2, NULL, NULL, 1, 40),
  (2, 'CS0403070001', '2004-03-07', 30, 1, 1, 1, 1, 1, 3, 0),
  (-1, '期初应付', NULL, 20, 1, NULL, 0, NULL, NULL, NULL, 0);
INSERT INTO CGSH (ZBID, HH, RQ, HPID, SL, DJ, CKID, NSL, DDID) VALUES
  (1, 1, '2004-03-06', 1, 6, 10, 1, 100, 1),
  (1, 2, '2004-03-06', 2, 5, 2, 1, 17, 1),
  (1, 3, '2004-03-06', 99, 1, 1, 1, 100, 0),
  (2, 1, '2004-03-07', 2, 15, 2, 1, 100, 0);
INSERT INTO CGFKZB (ID, DJBH, RQ, JE, GYSID, FKLX, SFKFSID, ZHID, SYJY, JEA, JEB) VALUES
  (1, 'CF0403080001', '2004-03-08', 40, 1, 1, 1, 1, 0, 40, 0);
INSERT INTO CGFK (ZBID, HH, RQ, DDID, JE) VALUES (1, 1, '2004-03-08', 1, 40), (1, 2, '2004-03-08', 2, 0);
INSERT INTO XSDDZB (ID, DJBH, RQ, JE, KHID, ZT) VALUES (1, 'XD0403010001', '2004-03-01', 30, 1, 0);
INSERT INTO XSDD (ZBID, HH, RQ, HPID, SL, DJ, NSL) VALUES (1, 1, '2004-03-01', 1, 3, 10, 100);
INSERT INTO XSKDZB (ID, DJBH, RQ, JE, KHID, CKID, XSLX, SFKFSID, ZHID, FPLX, YWY, SKQX, YSJE) VALUES
  (1, 'XK0403050001', '2004-03-05', 100, 1, 1, 2, NULL, NULL, 1, '张三', 30, 25),
  (2, 'XK0403200001', '2004-03-20', 2.68, 1, 1, 1, 1, 1, 1, '', 0, 2.68),
  (-1, '期初应收', NULL, 0, 2, NULL, 0, NULL, NULL, NULL, NULL, 0, 0);
INSERT INTO XSKD (ZBID, HH, RQ, HPID, SL, DJ, CKID, CBDJ, NSL, DDID) VALUES
  (1, 1, '2004-03-05', 1, 2, 10, 1, 9.5, 100, 1),
  (1, 2, '2004-03-05', 2, 4, 2.5, 1, 2, 17, 0),
  (2, 1, '2004-03-20', 2, 1, 2.675, 1, 2, 100, 0);
INSERT INTO XSTHZB (ID, DJBH, RQ, JE, KHID, CKID, THLX) VALUES (1, 'XT0403210001', '2004-03-21', 10, 1, 1, 1);
INSERT INTO XSTH (ZBID, HH, RQ, HPID, SL, DJ, CKID, CBDJ, NSL) VALUES (1, 1, '2004-03-21', 1, 1, 10, 1, 9.5, 100);
INSERT INTO XSSKZB (ID, DJBH, RQ, JE, KHID, FKLX, SFKFSID, ZHID, SYJY, JEA, JEB) VALUES
  (1, 'XS0403100001', '2004-03-10', 25, 1, 1, 1, 1, 0, 25, 0);
INSERT INTO XSSK (ZBID, HH, RQ, DDID, JE) VALUES (1, 1, '2004-03-10', 1, 25);
INSERT INTO QTKCBDZB (ID, DJBH, RQ, JE, CKID, QTKCBDLXID, CRLX) VALUES (1, 'QB0403050001', '2004-03-05', 0, 1, 1, 1);
INSERT INTO QTKCBD (ZBID, HH, RQ, HPID, SL, DJ, CKID, CRLX, THSL) VALUES
  (1, 1, '2004-03-05', 1, 4, 9.5, 1, 1, 1), (1, 2, '2004-03-05', 2, 2, 2, 1, 1, 2);
INSERT INTO THGC (ZBID, HH, RQ, HPID, SL, DJ) VALUES (1, 1, '2004-03-06', 1, 1, 9.5), (1, 2, '2004-03-06', 2, 2, 2);
INSERT INTO CHTJZB (ID, DJBH, RQ, JE) VALUES (1, 'TJ0403050001', '2004-03-05', 0), (2, 'TJ0404010001', '2004-04-01', 0);
INSERT INTO FYKZZB (ID, DJBH, RQ, JE) VALUES (1, 'FY0403050001', '2004-03-05', 300);
INSERT INTO FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) VALUES (1, 1, '2004-03-05', 1, '三月房租', 300);
INSERT INTO YHCKQK (ID, RQ, ZCZHID, ZRZHID, JE) VALUES (1, '2004-03-05', 1, 2, 500), (2, '2004-03-06', 1, NULL, 10);
INSERT INTO AppUser (ID, uCode, uName, uPassword, gName) VALUES (1, 'SYS', '系统管理员', '', '系统组');
INSERT INTO AppUserGroup (gName, gMemo) VALUES ('系统组', '');
INSERT INTO AppGroupDesktopClass (gName, cName) VALUES ('系统组', '常用');
INSERT INTO AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) VALUES
  ('mnuXs', '销售', 0, 2, 1), ('mnuCg', '采购', 0, 1, 1);
INSERT INTO AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) VALUES (1, 'Cgshzb', 'RQ', '2004-03-01', 2);
INSERT INTO AppSort (uID, FormCaption, iFields, iDescFields, iCaption) VALUES (1, 'frmCgshzbDBGrid1', 'DJBH', '', '单号');
