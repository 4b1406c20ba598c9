-- The third version-1 shape (with the second's index): a card's journal rows
-- in time order.
DROP INDEX MakeCardRecord_Card;
CREATE INDEX MakeCardRecord_Card ON MakeCardRecord (CardType, Rom, InputTime);
