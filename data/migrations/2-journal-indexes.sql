-- Version 1 to 2, both dialects: the card journal's two indexes as the desk's
-- statements use them. A version-1 database holds MakeCardRecord_Card with or
-- without InputTime, and MakeCardRecord_TypeTime or not; every shape ends the
-- same.

-- A card's latest journal row: its type and number, newest first.
DROP INDEX IF EXISTS MakeCardRecord_Card;
CREATE INDEX MakeCardRecord_Card ON MakeCardRecord (CardType, Rom, InputTime);
-- The journal browser: one card type over a range of days.
CREATE INDEX IF NOT EXISTS MakeCardRecord_TypeTime ON MakeCardRecord (CardType, InputTime);
