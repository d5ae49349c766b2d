-- The sample set (data/test), restored on the first run as "test" / "实验帐套".
-- It is the template (template.sql, read before this file) with a little base
-- data to try the program with; derive.sql runs after it.

-- Departments: 2 characters per level; these are all top-level detail departments.
INSERT INTO bmbm (parent, bmbm, bmmc) VALUES
  (-1, '01', '办公室'),
  (-1, '02', '财务部'),
  (-1, '03', '销售部'),
  (-1, '04', '生产车间');

-- Projects: flat codes.
INSERT INTO xmbm (xmbm, xmmc) VALUES
  ('01', '新产品研发'),
  ('02', '厂房改造');

-- A foreign currency with its default rate, stored in millionths (7.100000).
INSERT INTO moneyhl (name, hl) VALUES ('美元', 7100000);

-- Sub-accounts for daily use, with their accounting flags.
INSERT INTO iteminfo (itembm, itemmc, zl, jhd, xjyh, xjll, wbhs, wbmc, bmhs) VALUES
  ('1002001', '人民币户', 1, 1, 1, 1, 0, NULL, 0),
  ('1002002', '美元户',   1, 1, 1, 1, 1, '美元', 0),
  ('5602001', '办公费',   5, 1, 0, 0, 0, NULL, 1),
  ('5602002', '差旅费',   5, 1, 0, 0, 0, NULL, 1),
  ('5602003', '业务招待费', 5, 1, 0, 0, 0, NULL, 1),
  ('5602004', '折旧费',   5, 1, 0, 0, 0, NULL, 1),
  ('5602005', '工资',     5, 1, 0, 0, 0, NULL, 1);
