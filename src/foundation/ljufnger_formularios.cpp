#include "foundation/ljufnger_formularios.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QScrollArea>
#include <QSplitter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

QString g_referenciaHistorico;
QString g_notaFilial, g_notaSerie, g_notaECF, g_notaNumero;

bool ehRotulo(const QWidget *w) { return qobject_cast<const QLabel *>(w) != nullptr; }
bool ehCaixaMarcacao(const QWidget *w) { return qobject_cast<const QCheckBox *>(w) != nullptr; }

// The controls a container holds. Input controls made of inner widgets (edits, combo boxes,
// spin boxes, grids, buttons) are single controls: their inner widgets are their own business.
QList<QWidget *> filhosDiretos(QWidget *container)
{
    if (auto *rolagem = qobject_cast<QScrollArea *>(container))
        return rolagem->widget() ? QList<QWidget *>{rolagem->widget()} : QList<QWidget *>{};
    if (qobject_cast<QAbstractScrollArea *>(container) || qobject_cast<QAbstractSpinBox *>(container)
        || qobject_cast<QComboBox *>(container) || qobject_cast<QLineEdit *>(container)
        || qobject_cast<QAbstractButton *>(container) || qobject_cast<QLabel *>(container))
        return {};
    QList<QWidget *> filhos;
    for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            filhos << w;
    return filhos;
}

bool habilitadoProprio(const QWidget *w)
{
    return w->parentWidget() ? w->isEnabledTo(w->parentWidget()) : w->isEnabled();
}

void pinta(QWidget *controle, const QColor &cor)
{
    QPalette p = controle->palette();
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Window, cor);
    controle->setPalette(p);
    controle->setProperty("Color", cor);
}

QColor corPorRegra(const QWidget *controle)
{
    if (!habilitadoProprio(controle))
        return CorDesabilitado();
    return HelpContextControle(controle) != 0 ? CorObrigatorio() : CorHabilitado();
}

bool ehNumerico(const Field *f)
{
    if (!f)
        return false;
    switch (f->DataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// What the edit holds besides the selected text, which the typed key replaces. In an edit
// with an input mask only the length counts: the selection's blanks were never typed.
QString textoAposTecla(const QLineEdit *edit)
{
    QString texto = edit->text();
    if (!edit->hasSelectedText())
        return texto;
    if (edit->inputMask().isEmpty())
        return texto.remove(edit->selectionStart(), edit->selectionLength());
    const QString mascara = edit->inputMask();
    const int ultimo = mascara.lastIndexOf(QLatin1Char(';'));
    const QChar branco = ultimo >= 0 && ultimo + 1 < mascara.size() ? mascara.at(ultimo + 1) : QLatin1Char(' ');
    const qsizetype digitados = edit->selectedText().size() - edit->selectedText().count(branco);
    return texto.left(std::max<qsizetype>(0, texto.size() - digitados));
}

// Drops the digits the limiter refuses.
class FiltroDigitos : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(event);
        if (tecla->text().size() != 1)
            return false;
        QChar c = tecla->text().at(0);
        QObject *controle = obj;
        // The grid's in-place editor speaks for its grid.
        for (QObject *p = obj->parent(); p; p = p->parent())
            if (qobject_cast<DBGrid *>(p)) {
                controle = p;
                break;
            }
        LimitaDigitosNumericos(c, controle);
        return c == QChar(0) || c == QChar(7);
    }
};

} // namespace

QColor CorObrigatorio() { return QApplication::palette().color(QPalette::ToolTipBase); }
QColor CorHabilitado() { return QApplication::palette().color(QPalette::Base); }
QColor CorDesabilitado() { return QApplication::palette().color(QPalette::Button); }
QColor CorControle(const QWidget *controle) { return controle->palette().color(QPalette::Base); }

void PintaFundo(QWidget *controle, const QColor &cor)
{
    QPalette p = controle->palette();
    p.setColor(QPalette::Base, cor);
    controle->setPalette(p);
}

void PintaCampo(QWidget *controle, bool habilitado)
{
    PintaFundo(controle, habilitado ? CorHabilitado() : CorDesabilitado());
}

void HabilitaCampo(QWidget *controle, bool habilita, const QColor &corHabilitado)
{
    controle->setEnabled(habilita);
    PintaFundo(controle, habilita ? corHabilitado : CorDesabilitado());
}

QDate DiaEmBranco() { return ZeroDate(); }

void PreparaDataEmBranco(QDateEdit *data)
{
    data->setMinimumDate(DiaEmBranco());
    data->setSpecialValueText(QStringLiteral(" "));
    data->setDate(DiaEmBranco());
}

bool DataEmBranco(const QDateEdit *data) { return data->date() == DiaEmBranco() || !data->date().isValid(); }

int TagControle(const QObject *controle) { return controle->property("Tag").toInt(); }
int HelpContextControle(const QObject *controle) { return controle->property("HelpContext").toInt(); }

void HabilitaControles(QWidget *container, bool habilita)
{
    const QList<QWidget *> filhos = filhosDiretos(container);
    for (QWidget *w : filhos) {
        if (!ehRotulo(w))
            w->setEnabled(habilita);
        if (!filhosDiretos(w).isEmpty() && !ehRotulo(w))
            HabilitaControles(w, habilita);
    }
    if (!habilita)
        return;
    for (QWidget *w : filhos) {
        auto *caixa = qobject_cast<QCheckBox *>(w);
        // A check box without a handler has nobody to hear the signal.
        if (caixa)
            Q_EMIT caixa->clicked(caixa->isChecked());
    }
}

void ColoreControles(QWidget *container)
{
    const QList<QWidget *> filhos = filhosDiretos(container);
    bool algumHabilitado = false, algumDesabilitado = false;
    for (QWidget *w : filhos) {
        if (ehRotulo(w) || ehCaixaMarcacao(w))
            continue;
        (habilitadoProprio(w) ? algumHabilitado : algumDesabilitado) = true;
    }
    for (QWidget *w : filhos) {
        if (TagControle(w) != 0 && !ehCaixaMarcacao(w)) {
            const bool habilitado = habilitadoProprio(w);
            if ((habilitado && algumHabilitado) || (!habilitado && algumDesabilitado))
                pinta(w, corPorRegra(w));
        }
        if (!filhosDiretos(w).isEmpty())
            ColoreControles(w);
    }
}

void HabilitaFiltro(QGroupBox *grupo, int tag, bool habilita)
{
    if (!grupo || tag == 0)
        return;
    for (QWidget *w : filhosDiretos(grupo)) {
        if (TagControle(w) != tag || ehCaixaMarcacao(w))
            continue;
        w->setEnabled(habilita);
        pinta(w, habilita ? (HelpContextControle(w) != 0 ? CorObrigatorio() : CorHabilitado()) : CorDesabilitado());
    }
}

void LimitaDigitosNumericos(QChar &tecla, QObject *sender)
{
    QString formato;
    QString texto;
    qsizetype posicao = 0;   // where the key goes in texto
    const Field *campo = nullptr;
    QLineEdit *editor = nullptr;   // where a field's text is typed
    const auto le = [&](QLineEdit *edit) {
        editor = edit;
        texto = textoAposTecla(edit);
        posicao = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    };
    if (auto *edit = qobject_cast<DBEdit *>(sender)) {
        campo = edit->GetField();
        if (!ehNumerico(campo))
            return;
        le(edit);
    } else if (auto *grade = qobject_cast<DBGrid *>(sender)) {
        campo = grade->SelectedField();
        if (!ehNumerico(campo))
            return;
        // without an editor open, the key opens one in place of the cell's text
        auto *aberto = grade->focusWidget() ? qobject_cast<QLineEdit *>(grade->focusWidget()) : nullptr;
        if (aberto && grade->isAncestorOf(aberto))
            le(aberto);
    } else if (auto *mascara = qobject_cast<QLineEdit *>(sender)) {
        if (mascara->inputMask().isEmpty() || !tecla.isDigit())
            return;
        formato = mascara->inputMask().section(QLatin1Char(';'), 0, 0);
        texto = textoAposTecla(mascara);
    } else {
        return;
    }
    // A typing that already lost a digit: the text as typed follows the keys typed at its end;
    // any other editing (a deletion, a paste, a key inside the text) ends it, and what is shown
    // counts again.
    const auto segue = [&](QChar c) {
        if (!editor || !editor->property(kTypedTextProperty).isValid())
            return;
        const bool noFim = !editor->hasSelectedText() && editor->cursorPosition() == editor->text().size();
        if (c.isPrint() && noFim)
            editor->setProperty(kTypedTextProperty, QString(editor->property(kTypedTextProperty).toString() + c));
        else if (c != u'\r' && c != u'\n' && c != u'\t' && c != QChar(27))
            editor->setProperty(kTypedTextProperty, QVariant());
    };
    if (!tecla.isDigit()) {
        segue(tecla);
        return;
    }
    if (campo)
        formato = campo->DisplayFormat();
    if (formato.isEmpty()) {
        segue(tecla);
        return;
    }
    formato.remove(QLatin1Char(','));
    const qsizetype ponto = formato.indexOf(QLatin1Char('.'));
    if (!campo) {
        // a mask edit: its characters, as the mask has places for them
        if (ponto >= 0 && texto.size() >= ponto) {
            if (!texto.contains(QLatin1Char(',')))
                tecla = QChar(7);
            else if (texto.size() >= formato.size())
                tecla = QChar(0);
        } else if (ponto < 0 && texto.size() >= formato.size()) {
            tecla = QChar(0);
        }
        return;
    }
    // A numeric field: the integer digits of the number the text reads as with the key (a point
    // may be the decimal separator: "12.5" has two, "1.234" four), no more than the field's
    // bounds hold nor than its format shows. A decimal is never stopped here: one too many
    // reaches the field's check (or the screen's), which refuses the value as typed rather than
    // keep another number. A digit stopped refuses the typing: the control keeps the text as
    // typed, which its field's refusal quotes when it is left.
    qsizetype cabemInteiros = ponto >= 0 ? ponto : formato.size();
    const double limite = std::max(std::abs(campo->MaxValue()), std::abs(campo->MinValue()));
    if (limite > 0)
        cabemInteiros = std::min(cabemInteiros, QString::number(std::floor(limite), 'f', 0).size());
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula >= 0 && posicao > virgula) {
        segue(tecla);
        return;
    }
    const QChar digito = tecla;
    const QString comTecla = texto.left(posicao) + digito + texto.mid(posicao);
    bool lido = false;
    QString inteira = Field::ReadNumber(comTecla, &lido).section(QLatin1Char('.'), 0, 0);
    inteira.remove(QLatin1Char('-'));
    const qsizetype inteiros = inteira == QLatin1String("0") ? 0 : inteira.size();
    if (!lido || inteiros <= cabemInteiros) {
        segue(digito);
        return;
    }
    // no comma yet where the format has decimals: the bell tells the user to type it
    tecla = virgula < 0 && ponto >= 0 ? QChar(7) : QChar(0);
    if (editor) {
        if (!editor->property(kTypedTextProperty).isValid())
            editor->setProperty(kTypedTextProperty, comTecla);
        else
            segue(digito);
        editor->setProperty(kIntegerDigitsTakenProperty, int(cabemInteiros));
    }
}

void InstalaLimiteDigitos(QWidget *controle)
{
    auto *filtro = new FiltroDigitos(controle);
    controle->installEventFilter(filtro);
    if (auto *grade = qobject_cast<DBGrid *>(controle)) {
        // The in-place editors are created later: they are filtered as they appear.
        QObject::connect(qApp, &QApplication::focusChanged, filtro, [grade, filtro](QWidget *, QWidget *agora) {
            if (agora && grade->isAncestorOf(agora) && agora != grade && !agora->property("LimiteDigitos").toBool()) {
                agora->installEventFilter(filtro);
                agora->setProperty("LimiteDigitos", true);
            }
        });
    }
}

void AjustaSplitters(QObject *dono, int tamanhoMinimo)
{
    for (QSplitter *s : dono->findChildren<QSplitter *>()) {
        s->setChildrenCollapsible(false);
        for (int i = 0; i < s->count(); ++i) {
            QWidget *w = s->widget(i);
            if (s->orientation() == Qt::Horizontal)
                w->setMinimumWidth(tamanhoMinimo);
            else
                w->setMinimumHeight(tamanhoMinimo);
        }
    }
}

void HabilitaBotaoFechar(QWidget *form, bool habilita)
{
    if (!form)
        return;
    form->setProperty("BotaoFechar", habilita);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        if (QMenu *menu = sub->systemMenu())
            for (QAction *a : menu->actions())
                if (a->shortcut() == QKeySequence::Close || a->text().contains(QStringLiteral("Close"), Qt::CaseInsensitive)
                    || a->text().contains(QStringLiteral("Fechar"), Qt::CaseInsensitive))
                    a->setEnabled(habilita);
        sub->setWindowFlag(Qt::WindowCloseButtonHint, habilita);
        return;
    }
    if (form->isWindow()) {
        const bool visivel = form->isVisible();
        form->setWindowFlag(Qt::WindowCloseButtonHint, habilita);
        if (visivel)
            form->show();
    }
}

bool FormMDIAberto(QWidget *form)
{
    for (QWidget *topo : QApplication::topLevelWidgets()) {
        for (QMdiArea *area : topo->findChildren<QMdiArea *>()) {
            for (QMdiSubWindow *sub : area->subWindowList()) {
                if (sub->widget() != form && sub != form)
                    continue;
                if (sub->isMinimized())
                    sub->showNormal();
                return true;
            }
        }
    }
    return false;
}

void DefineReferenciaHistorico(const QString &referencia) { g_referenciaHistorico = referencia; }
QString ReferenciaHistorico() { return g_referenciaHistorico; }

void DefineNotaConsulta(const QString &filial, const QString &serie, const QString &ecf, const QString &numero)
{
    g_notaFilial = filial;
    g_notaSerie = serie;
    g_notaECF = ecf;
    g_notaNumero = numero;
}
QString NotaConsultaFilial() { return g_notaFilial; }
QString NotaConsultaSerie() { return g_notaSerie; }
QString NotaConsultaECF() { return g_notaECF; }
QString NotaConsultaNumero() { return g_notaNumero; }
