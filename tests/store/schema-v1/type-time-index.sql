-- The second version-1 shape: the journal browser's index added.
CREATE INDEX MakeCardRecord_TypeTime ON MakeCardRecord (CardType, InputTime);
