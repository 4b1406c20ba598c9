#pragma once

class DataSource;
class QComboBox;
class QWidget;
class Tdm;

// Fills a list with the data module's items of a kind (4 buildings, 5 floors,
// 6 districts), in the database's order; no change signal fires while it is
// filled, and nothing is selected afterwards. A failed statement throws and
// leaves the list as it was.
void fillDataTypeList(Tdm &data, int kind, QComboBox *list);

// Shows each refusal of the source's before-post check in an error box, for as
// long as window lives.
void showRefusals(DataSource *source, QWidget *window);
