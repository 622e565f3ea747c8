/*
 * Splits a total into instalments with integer arithmetic in ten-thousandths, and runs the dialog
 * that collects the input for it. GeraParcelas loads the caller's terms into a one-row record and
 * shows the dialog; btOkClick posts that record, has Verifica look for errors and hands leCampos()
 * to parcelas::Calcula. Each instalment becomes a text line in resultado_, which GeraParcelas
 * returns once the dialog is accepted. The combo boxes feed the calculation through their item
 * positions, which ties the order of their entries to the code.
 */
#include "purchasing/ljfclpar.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

TfrmParcela *frmParcela = nullptr;

namespace parcelas {

namespace {
// The 4 in the pattern, in both padding calls and in Calcula's unit goes with this scale; they
// have to change together.
constexpr qint64 kEscala = 10000;   // ten-thousandths

qint64 potencia10(int expoente)
{
    qint64 r = 1;
    for (int i = 0; i < expoente; ++i)
        r *= 10;
    return r;
}
} // namespace

bool ParaDecimosMilesimos(const QString &texto, qint64 &valor)
{
    // At most 14 whole digits are taken, so the value times 10000 stays within 10^18 and fits a
    // qint64. The sign is captured apart because "-0" would lose it when converted: "-0.5" has to
    // give -5000.
    static const QRegularExpression numero(uR"(^\s*([-+]?)(\d{1,14})(?:\.(\d{0,4}))?\s*$)"_s);
    const QRegularExpressionMatch m = numero.match(texto);
    if (!m.hasMatch())
        return false;
    // Padding on the right gives the digits their place value: "5" becomes "5000", so "12.5" reads
    // as 125000. A missing fraction becomes "0000".
    const QString decimais = m.captured(3).leftJustified(4, u'0');
    const qint64 absoluto = m.captured(2).toLongLong() * kEscala + decimais.toLongLong();
    valor = m.captured(1) == u"-"_s ? -absoluto : absoluto;
    return true;
}

QString TextoDecimal(qint64 valor, QChar separador)
{
    const qint64 absoluto = valor < 0 ? -valor : valor;
    QString texto = QString::number(absoluto / kEscala);
    // Padding on the left keeps the zeros after the separator: 10500 is 1 and 500, which must read
    // "0500" to end as "1.05".
    QString fracao = QString::number(absoluto % kEscala).rightJustified(4, u'0');
    while (fracao.endsWith(u'0'))
        fracao.chop(1);
    if (!fracao.isEmpty())
        texto += separador + fracao;
    return valor < 0 ? u"-"_s + texto : texto;
}

QDate Vencimento(const QDate &inicio, int k, bool diaFixo, int intervalo)
{
    // counted from the start each time, so a 31st comes back after a shorter month
    return diaFixo ? inicio.addMonths(k) : inicio.addDays(qint64(k) * intervalo);
}

// For 100.00 in 3 with 2 decimals, the total is 1000000, the unit 100, the divisor 300 and the
// quotient 3333. The share is 333300 and the remainder 100, so with Resto::Primeira the first
// instalment is 33.34 and the others 33.33.
QList<Parcela> Calcula(const Parcelamento &p)
{
    QList<Parcela> resultado;
    qint64 total = 0;
    if (!p.inicio.isValid() || p.quantidade <= 0 || (!p.diaFixo && p.intervalo <= 0) || p.decimais < 0
        || p.decimais > 4 || !ParaDecimosMilesimos(p.total, total))
        return resultado;
    // the share in units of the chosen decimals: the quotient, the fraction rounded half to
    // even or dropped
    const qint64 unidade = potencia10(4 - p.decimais);
    const qint64 divisor = qint64(p.quantidade) * unidade;
    // The division works on the magnitude, so a negative total is rounded like its positive twin
    // and gets its sign back in parcela.
    const qint64 absoluto = total < 0 ? -total : total;
    qint64 quociente = absoluto / divisor;
    const qint64 sobra = absoluto % divisor;
    // An exact half goes to the even quotient. With 2 decimals, 0.05 in 2 gives quotient 2 with a
    // tie and stays at 0.02; 0.03 in 2 gives quotient 1 with a tie and goes up to 0.02.
    if (p.arredonda && (2 * sobra > divisor || (2 * sobra == divisor && quociente % 2 == 1)))
        ++quociente;
    const qint64 parcela = (total < 0 ? -quociente : quociente) * unidade;
    // Rounding up makes this negative: 0.03 in two shares of 0.02 leaves -0.01, and the instalment
    // that takes it falls to 0.01.
    const qint64 resto = total - qint64(p.quantidade) * parcela;
    for (int k = 0; k < p.quantidade; ++k) {
        qint64 valor = parcela;
        if ((p.resto == Resto::Primeira && k == 0) || (p.resto == Resto::Ultima && k == p.quantidade - 1))
            valor += resto;
        resultado.append({Vencimento(p.inicio, k, p.diaFixo, p.intervalo), valor});
    }
    return resultado;
}

} // namespace parcelas

TfrmParcela::TfrmParcela(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmParcela"_s);
    setWindowTitle(u"Parcelamento"_s);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    DATPAR = new QDateEdit(this);
    DATPAR->setObjectName(u"DATPAR"_s);
    DATPAR->setDisplayFormat(u"dd/MM/yyyy"_s);
    DATPAR->setCalendarPopup(true);
    DATPAR->setToolTip(u"Data da 1ª parcela"_s);
    PreparaDataEmBranco(DATPAR);
    // the count, the interval and the total, each a field of the dialog's one-row record
    campos_ = new Query(nullptr, this);
    campos_->setObjectName(u"qr_Campos"_s);
    campos_->AddFieldDef(u"QTDPAR"_s, FieldType::Integer);
    campos_->AddFieldDef(u"INTDIA"_s, FieldType::Integer);
    campos_->AddFieldDef(u"VLRTOT"_s, FieldType::BCD, 12);
    campos_->CreateDataSet();
    const auto campo = [this](const QString &nome, const QString &titulo, double minimo, double maximo) {
        Field &f = campos_->FieldByName(nome);
        f.SetDisplayLabel(titulo);
        f.SetMinValue(minimo);
        f.SetMaxValue(maximo);
        auto *e = new DBEdit(this);
        e->setObjectName(nome);
        e->setProperty("Title", titulo);
        e->SetDataField(campos_, nome);
        return e;
    };
    campos_->FieldByName(u"VLRTOT"_s).SetDecimals(2);
    campos_->Append();
    campos_->FieldByName(u"QTDPAR"_s).SetValue(1);
    campos_->FieldByName(u"INTDIA"_s).SetValue(30);
    campos_->Post();
    QTDPAR = campo(u"QTDPAR"_s, u"Nº de parcelas"_s, 1, 99);
    QTDPAR->setToolTip(u"Quantas vezes o valor total será dividido"_s);
    INTDIA = campo(u"INTDIA"_s, u"Intervalo em dias"_s, 1, 1000);
    VLRTOT = campo(u"VLRTOT"_s, u"Valor total das parcelas"_s, 0, 0);
    PREPAR = new QComboBox(this);
    PREPAR->setObjectName(u"PREPAR"_s);
    // The position in the list is the number of decimals passed to Calcula, so the entries must
    // stay in this order from 0 to 4.
    PREPAR->addItems({u"Sem casas decimais"_s, u"Até 1 casa decimal"_s, u"Até 2 casas decimais"_s,
                      u"Até 3 casas decimais"_s, u"Até 4 casas decimais"_s});
    PREPAR->setCurrentIndex(2);
    RESPAR = new QComboBox(this);
    RESPAR->setObjectName(u"RESPAR"_s);
    // The positions match the values of parcelas::Resto, to which leCampos casts the index.
    RESPAR->addItems({u"Na 1ª parcela"_s, u"Na última parcela"_s, u"Ignora"_s});
    RESPAR->setCurrentIndex(0);
    TIPCLC = new QComboBox(this);
    TIPCLC->setObjectName(u"TIPCLC"_s);
    TIPCLC->addItems({u"Com arredonamento"_s, u"Sem arredonamento"_s});
    TIPCLC->setCurrentIndex(0);
    ckDiaFixo = new QCheckBox(u"Dia Fixo"_s, this);
    ckDiaFixo->setObjectName(u"ckDiaFixo"_s);
    connect(ckDiaFixo, &QCheckBox::toggled, this, [this](bool marcado) { diaFixoMudou(marcado); });
    btCancelar = new QPushButton(u"&Cancelar"_s, this);
    btCancelar->setObjectName(u"btCancelar"_s);
    btCancelar->setToolTip(u"Abandonar"_s);
    // Without auto-default, Enter on a focused button does not press it but reaches keyPressEvent,
    // which moves the focus on.
    btCancelar->setAutoDefault(false);
    btOk = new QPushButton(u"O&K"_s, this);
    btOk->setObjectName(u"btOk"_s);
    btOk->setToolTip(u"Confirmar"_s);
    btOk->setAutoDefault(false);
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });

    auto *campos = new QFormLayout;
    campos->addRow(u"Iniciar o parcelamento em"_s, DATPAR);
    campos->addRow(u"Nº de parcelas"_s, QTDPAR);
    auto *intervalo = new QHBoxLayout;
    intervalo->addWidget(INTDIA);
    intervalo->addWidget(ckDiaFixo);
    campos->addRow(u"Intervalo em dias"_s, intervalo);
    campos->addRow(u"Valor total das parcelas"_s, VLRTOT);
    campos->addRow(u"Precisão"_s, PREPAR);
    campos->addRow(u"Lançar resto"_s, RESPAR);
    campos->addRow(u"Cálculo"_s, TIPCLC);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    // The box starts unchecked and toggled has not fired, so the interval's state and colour are
    // set here, once INTDIA exists.
    diaFixoMudou(false);
}

// The global pointer is cleared only when it refers to this object, so destroying another instance
// does not lose the registered one.
TfrmParcela::~TfrmParcela()
{
    if (frmParcela == this)
        frmParcela = nullptr;
}

void TfrmParcela::diaFixoMudou(bool marcado)
{
    INTDIA->setEnabled(!marcado);
    PintaFundo(INTDIA, marcado ? CorDesabilitado() : CorHabilitado());
}

std::optional<QStringList> TfrmParcela::GeraParcelas(const QString &quantidade, const QString &primeira,
                                                     const QString &intervalo, double total, const QDate &inicio)
{
    QDate data = inicio;
    bool ok = false;
    // Text that is not a whole number leaves the start date as given; "30" moves it 30 days on.
    const int dias = primeira.trimmed().toInt(&ok);
    if (ok && data.isValid())
        data = data.addDays(dias);
    // An invalid date becomes the blank marker, which leCampos turns back into an invalid date for
    // Verifica to report.
    DATPAR->setDate(data.isValid() ? data : DiaEmBranco());
    // the supplier's terms as they are stored; one the field does not take is left empty for
    // the user to type (the checks of "O&K" say so when it stays empty)
    const auto poe = [this](const QString &nome, const QVariant &valor) {
        Field &f = campos_->FieldByName(nome);
        try {
            f.SetValue(valor);
        } catch (const EFieldValueError &) {
            f.Clear();
        }
    };
    if (campos_->State() == DataSetState::Browse)
        campos_->Edit();
    // Text that is not a whole number becomes a null value rather than 0, so the field ends up
    // empty instead of showing a number nobody gave.
    const auto inteiro = [](const QString &texto) {
        bool lido = false;
        const int n = texto.trimmed().toInt(&lido);
        return lido ? QVariant(n) : QVariant();
    };
    poe(u"QTDPAR"_s, inteiro(quantidade));
    poe(u"INTDIA"_s, inteiro(intervalo));
    // The double becomes text with two decimals before it reaches the field, so 1234.5 arrives as
    // "1234.50"; an infinite or NaN total gives a null value.
    poe(u"VLRTOT"_s, std::isfinite(total) ? QVariant(QString::number(total, 'f', 2)) : QVariant());
    campos_->Post();
    // Emptied before the dialog opens, so Resultado() holds no lines of an earlier run after a
    // cancel.
    resultado_.clear();
    if (ExecModal(*this) != QDialog::Accepted)
        return std::nullopt;
    return resultado_;
}

// Assembles the calculation's input from the record and the widgets without checking it. Verifica
// and btOkClick both go through it, so what is checked is what is split.
parcelas::Parcelamento TfrmParcela::leCampos() const
{
    parcelas::Parcelamento p;
    p.inicio = DATPAR->date() == DiaEmBranco() ? QDate() : DATPAR->date();
    p.quantidade = campos_->FieldByName(u"QTDPAR"_s).AsInteger();
    p.intervalo = campos_->FieldByName(u"INTDIA"_s).AsInteger();
    p.diaFixo = ckDiaFixo->isChecked();
    // the total as its field read it: exact, with a decimal point
    p.total = campos_->FieldByName(u"VLRTOT"_s).AsString();
    p.decimais = PREPAR->currentIndex();
    p.arredonda = TIPCLC->currentIndex() == 0;
    p.resto = static_cast<parcelas::Resto>(RESPAR->currentIndex());
    return p;
}

QStringList TfrmParcela::Verifica() const
{
    const parcelas::Parcelamento p = leCampos();
    QStringList erros;
    if (!p.inicio.isValid())
        erros << u"Informe a data de início do parcelamento!"_s;
    if (p.quantidade <= 0)
        erros << u"O nº mínimo de parcelas é um!"_s;
    if (p.intervalo <= 0)
        erros << u"O intervalo mínimo é de um dia!"_s;
    qint64 total = 0;
    if (p.total.isEmpty() || !parcelas::ParaDecimosMilesimos(p.total, total) || total == 0)
        erros << u"O valor precisa ser informado!"_s;
    if (TIPCLC->currentIndex() < 0)
        erros << u"A forma de cálculo precisa ser informada!"_s;
    if (RESPAR->currentIndex() < 0)
        erros << u"Destino do resto não foi informado!"_s;
    return erros;
}

void TfrmParcela::btOkClick()
{
    // a text an edit refused, still on screen, is refused again rather than split as the value
    // before it
    try {
        campos_->Post();   // (its edits' checks run also when nothing was written)
    } catch (const std::exception &e) {
        HandleWidgetError(e);
        return;
    }
    const QStringList erros = Verifica();
    if (!erros.isEmpty()) {
        ExibeMensagem(erros.join(u"\n\r"_s), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    resultado_.clear();
    for (const parcelas::Parcela &p : parcelas::Calcula(leCampos()))
        resultado_ << p.vencimento.toString(u"dd/MM/yyyy"_s) + u";"_s + parcelas::TextoDecimal(p.valor, u',');
    accept();
}

// Enter moves the focus on instead of confirming, and F12 confirms. The keypad's own Enter arrives
// with KeypadModifier set, so that modifier is accepted as well as none. Other keys go to QDialog,
// which treats Esc as a cancel.
void TfrmParcela::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_F12:
            if (btOk->isEnabled())
                btOkClick();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextChild();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}
