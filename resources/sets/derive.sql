-- Completes every prepared set after its own rows are in (run last).
-- The tree fields of the chart follow from the codes and the level lengths in
-- ztxx, so they are derived here rather than typed by hand.

-- Level: the number of level lengths that add up to the code's length.
UPDATE iteminfo SET kmjc = (
  SELECT CASE length(iteminfo.itembm)
           WHEN kmcd1 THEN 1
           WHEN kmcd1 + kmcd2 THEN 2
           WHEN kmcd1 + kmcd2 + kmcd3 THEN 3
           WHEN kmcd1 + kmcd2 + kmcd3 + kmcd4 THEN 4
           WHEN kmcd1 + kmcd2 + kmcd3 + kmcd4 + kmcd5 THEN 5
           WHEN kmcd1 + kmcd2 + kmcd3 + kmcd4 + kmcd5 + kmcd6 THEN 6
         END
  FROM ztxx);

-- Parent: the row one level up whose code the code starts with; -1 at level 1.
UPDATE iteminfo SET parent = coalesce(
  (SELECT p.id FROM iteminfo AS p
    WHERE p.kmjc = iteminfo.kmjc - 1
      AND substr(iteminfo.itembm, 1, length(p.itembm)) = p.itembm),
  -1);

-- One balance row per account for the set's current year, every amount 0
-- (the new-set dialog moves them to the chosen opening year).
INSERT INTO accountcount (itembm, kjnf)
SELECT itembm, (SELECT kjnf FROM ztxx) FROM iteminfo ORDER BY itembm;
