#pragma once

#include <QDateTime>

#include <cstdint>

class QWidget;

// An information box: the message library's text for the code, titled with unit 0 and the code in decimal.
void ShowEncoderMessage(int16_t code, QWidget *parent = nullptr);
// False, after "日期范围无效！" titled "信息提示", when first is later than second.
bool CheckDateRange(const QDateTime &first, const QDateTime &second, QWidget *parent = nullptr);
