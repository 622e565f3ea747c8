// A splitter bar with a small arrow button in its middle: the button hides the control on the
// splitter's aligned side (collapse) and shows it again (restore). The bar itself is a thin
// control among its siblings; dragging it resizes that neighbour.
#pragma once
#include <QEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPoint>
#include <QPointer>
#include <QResizeEvent>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QWidget>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TljSplitter;

class TljSplitterButton : public QToolButton {
    Q_OBJECT
public:
    explicit TljSplitterButton(QWidget *parent = nullptr);
    bool TrazidoFrente = false;

    // The platform's click, then the splitter named like the button without its first two
    // characters is collapsed or restored.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TljSplitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Recolhido READ Recolhido)

public:
    explicit TljSplitter(QWidget *parent = nullptr, TAlign align = alLeft);
    ~TljSplitter() override;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    TljSplitterButton *Botao() const { return botao_; }
    bool Recolhido() const { return recolhido_; }
    QWidget *Vizinho() const { return vizinho_; }

    void Recolhe();
    void Restaura();

    // The first visible and enabled sibling touching the aligned side, or null.
    QWidget *FindNeighbour() const;
    // The arrow code the button shows now (Webdings character).
    QString ArrowCaption() const;
    // Sizes, centres and captions the button (done at every paint).
    void UpdateButton();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void FindOrCreateButton();
    void ApplyAlignmentLook();

    TAlign align_ = alLeft;
    QPointer<TljSplitterButton> botao_;
    bool recolhido_ = false;
    QPointer<QWidget> vizinho_;
    bool destroying_ = false;
    // dragging
    QPointer<QWidget> dragTarget_;
    QPoint dragStart_;
    int dragStartSize_ = 0;
};
