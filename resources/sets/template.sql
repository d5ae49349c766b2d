-- The new-set template (data/template): what every new account set starts from.
-- Read by kestrel_mkset at build time after the set tables are created; derive.sql
-- then completes the chart's tree fields and writes the balance rows.
-- SQLite syntax; text is UTF-8.

-- The one settings row. The new-set dialog overwrites the periods and the level
-- lengths and may set the two options to 1; they start at 0.
-- Level lengths 4-3-2-2-2-2: level 1 and 2 are fixed at 4 and 3, the others default to 2.
INSERT INTO ztxx (qykjnf, qykjyf, kjnf, kjyf, kmcd1, kmcd2, kmcd3, kmcd4, kmcd5, kmcd6, bz1, bz2)
VALUES (2026, 1, 2026, 1, 4, 3, 2, 2, 2, 2, 0, 0);

-- The administrator: operator 1, no password, every right.
INSERT INTO czyxx (id, name, mm, bz1, bz2, bz3, bz4, bz5, bz6, bz7, bz8, bz9, bz10, bz11, bz12, bz13, bz14, bz15, bz16, bz17, bz18, bz19, bz20, bz21, bz22, bz23, bz24, bz25, bz26, bz27, bz28, bz29, bz30)
VALUES (1, '管理员', '', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);

-- Chart of accounts: the standard chart of the Accounting Standard for Small
-- Enterprises (小企业会计准则, appendix chart as amended: 5403 税金及附加).
-- zl: class 1 资产, 2 负债, 3 权益, 4 成本, 5 损益.
-- jhd: balance direction 1 借 (debit), 0 贷 (credit).
-- xjyh / xjll: cash or bank account, and taking part in the cash-flow split.
-- Only levels 1 (4 digits) and 2 (3 digits) are given: those lengths are the
-- same in every set, while levels 3 to 6 are chosen when a set is made.

-- 一、资产类
INSERT INTO iteminfo (itembm, itemmc, zl, jhd, xjyh, xjll, gdzc) VALUES
  ('1001', '库存现金',               1, 1, 1, 1, 0),
  ('1002', '银行存款',               1, 1, 1, 1, 0),
  ('1012', '其他货币资金',           1, 1, 1, 1, 0),
  ('1101', '短期投资',               1, 1, 0, 0, 0),
  ('1121', '应收票据',               1, 1, 0, 0, 0),
  ('1122', '应收账款',               1, 1, 0, 0, 0),
  ('1123', '预付账款',               1, 1, 0, 0, 0),
  ('1131', '应收股利',               1, 1, 0, 0, 0),
  ('1132', '应收利息',               1, 1, 0, 0, 0),
  ('1221', '其他应收款',             1, 1, 0, 0, 0),
  ('1401', '材料采购',               1, 1, 0, 0, 0),
  ('1402', '在途物资',               1, 1, 0, 0, 0),
  ('1403', '原材料',                 1, 1, 0, 0, 0),
  ('1404', '材料成本差异',           1, 1, 0, 0, 0),
  ('1405', '库存商品',               1, 1, 0, 0, 0),
  ('1407', '商品进销差价',           1, 0, 0, 0, 0),
  ('1408', '委托加工物资',           1, 1, 0, 0, 0),
  ('1411', '周转材料',               1, 1, 0, 0, 0),
  ('1421', '消耗性生物资产',         1, 1, 0, 0, 0),
  ('1501', '长期债券投资',           1, 1, 0, 0, 0),
  ('1511', '长期股权投资',           1, 1, 0, 0, 0),
  ('1601', '固定资产',               1, 1, 0, 0, 1),
  ('1602', '累计折旧',               1, 0, 0, 0, 0),
  ('1604', '在建工程',               1, 1, 0, 0, 0),
  ('1605', '工程物资',               1, 1, 0, 0, 0),
  ('1606', '固定资产清理',           1, 1, 0, 0, 0),
  ('1621', '生产性生物资产',         1, 1, 0, 0, 0),
  ('1622', '生产性生物资产累计折旧', 1, 0, 0, 0, 0),
  ('1701', '无形资产',               1, 1, 0, 0, 0),
  ('1702', '累计摊销',               1, 0, 0, 0, 0),
  ('1801', '长期待摊费用',           1, 1, 0, 0, 0),
  ('1901', '待处理财产损溢',         1, 1, 0, 0, 0);

-- 二、负债类
INSERT INTO iteminfo (itembm, itemmc, zl, jhd) VALUES
  ('2001', '短期借款',     2, 0),
  ('2201', '应付票据',     2, 0),
  ('2202', '应付账款',     2, 0),
  ('2203', '预收账款',     2, 0),
  ('2211', '应付职工薪酬', 2, 0),
  ('2221', '应交税费',     2, 0),
  ('2231', '应付利息',     2, 0),
  ('2232', '应付利润',     2, 0),
  ('2241', '其他应付款',   2, 0),
  ('2401', '递延收益',     2, 0),
  ('2501', '长期借款',     2, 0),
  ('2701', '长期应付款',   2, 0);

-- 三、所有者权益类
INSERT INTO iteminfo (itembm, itemmc, zl, jhd) VALUES
  ('3001', '实收资本', 3, 0),
  ('3002', '资本公积', 3, 0),
  ('3101', '盈余公积', 3, 0),
  ('3103', '本年利润', 3, 0),
  ('3104', '利润分配', 3, 0);

-- 四、成本类
INSERT INTO iteminfo (itembm, itemmc, zl, jhd) VALUES
  ('4001', '生产成本', 4, 1),
  ('4101', '制造费用', 4, 1),
  ('4301', '研发支出', 4, 1),
  ('4401', '工程施工', 4, 1),
  ('4403', '机械作业', 4, 1);

-- 五、损益类: income credit, expense debit.
INSERT INTO iteminfo (itembm, itemmc, zl, jhd) VALUES
  ('5001', '主营业务收入', 5, 0),
  ('5051', '其他业务收入', 5, 0),
  ('5111', '投资收益',     5, 0),
  ('5301', '营业外收入',   5, 0),
  ('5401', '主营业务成本', 5, 1),
  ('5402', '其他业务成本', 5, 1),
  ('5403', '税金及附加',   5, 1),
  ('5601', '销售费用',     5, 1),
  ('5602', '管理费用',     5, 1),
  ('5603', '财务费用',     5, 1),
  ('5711', '营业外支出',   5, 1),
  ('5801', '所得税费用',   5, 1);

-- Level 2: the sub-accounts the standard itself lays down. Class and
-- direction are those of the parent.
INSERT INTO iteminfo (itembm, itemmc, zl, jhd) VALUES
  ('2211001', '职工工资',         2, 0),
  ('2211002', '奖金、津贴和补贴', 2, 0),
  ('2211003', '职工福利费',       2, 0),
  ('2211004', '社会保险费',       2, 0),
  ('2211005', '住房公积金',       2, 0),
  ('2211006', '工会经费',         2, 0),
  ('2211007', '职工教育经费',     2, 0),
  ('2221001', '应交增值税',       2, 0),
  ('2221002', '未交增值税',       2, 0),
  ('2221003', '应交消费税',       2, 0),
  ('2221004', '应交所得税',       2, 0),
  ('2221005', '应交城市维护建设税', 2, 0),
  ('2221006', '应交个人所得税',   2, 0),
  ('2221007', '教育费附加',       2, 0),
  ('3101001', '法定盈余公积',     3, 0),
  ('3101002', '任意盈余公积',     3, 0),
  ('3104001', '提取法定盈余公积', 3, 0),
  ('3104002', '提取任意盈余公积', 3, 0),
  ('3104003', '应付利润',         3, 0),
  ('3104004', '未分配利润',       3, 0);
