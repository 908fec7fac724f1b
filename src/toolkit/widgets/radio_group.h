// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A framed group of radio items laid out in columns, with one selection index.
// onClick runs when the selection moves to another item: by the mouse, by the
// arrow keys (each item reached counts as chosen), or by setItemIndex with an
// item. Up and Left go to the previous item, Down and Right to the next, in item
// order whatever the columns, wrapping from the last item to the first and back. Choosing the selected item again runs nothing; setItemIndex(-1) clears
// the selection without a click.
#pragma once

#include "toolkit/exceptions/event.h"

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

namespace toolkit {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int columns READ columns WRITE setColumns)

public:
    explicit RadioGroup(QWidget *parent = nullptr);

    [[nodiscard]] QStringList items() const { return m_items; }
    void setItems(const QStringList &items);

    [[nodiscard]] int columns() const { return m_columns; }
    void setColumns(int columns);

    [[nodiscard]] int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);

    [[nodiscard]] QRadioButton *button(int index) const;

    Event<> onClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void arrange();
    void moveBy(int from, int step);
    void updateFocusPolicies();

    QStringList m_items;
    std::vector<QRadioButton *> m_buttons;
    int m_columns = 1;
    int m_itemIndex = -1;
};

} // namespace toolkit
