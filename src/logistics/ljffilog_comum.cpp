/*
 * Prepares, opens, closes and normalises the criteria widgets of the logistics screens. The
 * functions hold no state: each acts on the widgets passed in, and the partner lookup also on the
 * caller's name query. Listed values are read with Valor and written with DefineValorComboDominio,
 * so codes travel rather than captions. PreparaCriterios belongs to set-up; afterwards
 * AplicaMarcacao follows the tick boxes, and the normalisers and lookups follow the fields the
 * user leaves or searches.
 */
#include "logistics/ljffilog_comum.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "logistics/ljdfilog.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "platform/widgets/uppercase.h"
#include "shell/ljddomin.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace filtro_logistica {

QString Valor(const QComboBox *combo) { return ValorComboDominio(combo); }

namespace {

// An input a tick box governs: a line edit, a combo box, a date box or a lookup button.
bool Entrada(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QDateEdit *>(w) || qobject_cast<const QToolButton *>(w);
}

// Empties an input: a line edit, a combo box (no item chosen) or a date box (blank).
void Limpa(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->clear();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentIndex(-1);
    else if (auto *d = qobject_cast<QDateEdit *>(w))
        d->setDate(DiaEmBranco());
}

} // namespace

void AplicaMarcacao(QCheckBox *caixa, QList<QWidget *> entradas, bool aberto, const QWidget *nomeParceiro,
                    const QWidget *nomeMotorista)
{
    const bool ativo = caixa->isChecked();
    // Only direct children of the box's parent are searched, so an input nested in a further
    // container has to be passed in. The list is a by-value copy, and adding to it leaves the
    // caller's untouched.
    if (entradas.isEmpty())
        for (QWidget *w : caixa->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != caixa && Entrada(w))
                entradas << w;
    for (QWidget *w : entradas) {
        const bool nome = w == nomeParceiro || w == nomeMotorista;
        w->setEnabled(ativo && !nome && aberto);
        PintaCampo(w, ativo && aberto);
        // Emptying hangs on the tick alone, not on aberto: a ticked box whose criteria are closed
        // keeps its values, disabled, and they are still there when the criteria reopen.
        if (!ativo)
            Limpa(w);
    }
}

void HabilitaGrupo(QWidget *grupo, bool ativo)
{
    grupo->setEnabled(ativo);
    QPalette p = grupo->palette();
    // The normal colour comes from the application's palette, because the group's own may still
    // hold the grey of an earlier call.
    p.setColor(QPalette::WindowText, ativo ? QApplication::palette().color(QPalette::WindowText) : QColor(Qt::gray));
    grupo->setPalette(p);
}

void CompletaDecimal(QLineEdit *campo)
{
    QString texto = campo->text();
    if (Vazio(texto))
        return;
    // Only the end of the text is looked at: ",5" has its comma second from last and becomes
    // ",50", while "5,55" or "5,555" matches no branch and stays as typed.
    if (!texto.contains(u','))
        texto += u",00"_s;
    else if (texto.endsWith(u','))
        texto += u"00"_s;
    else if (texto.size() >= 2 && texto.at(texto.size() - 2) == u',')
        texto += u'0';
    campo->setText(texto);
}

void NormalizaOrcamento(const QComboBox *filial, QLineEdit *numero)
{
    if (!Vazio(Valor(filial)) && !Vazio(numero->text()))
        numero->setText(PreencheEsquerda(numero->text().trimmed(), u'0', 8));
}

void NormalizaNota(QLineEdit *numero)
{
    if (!numero->text().isEmpty())
        numero->setText(PreencheEsquerda(numero->text().trimmed(), u' ', 6));
}

void EscolheOrcamento(QComboBox *filial, QLineEdit *numero)
{
    QString fil, num;
    if (::LocalizaOrcamento(fil, num)) {
        DefineValorComboDominio(filial, fil);
        numero->setText(num);
    }
}

void LocalizaParceiro(QComboBox *filial, QLineEdit *codigo, QLineEdit *nome, Query &nomes, bool motorista,
                      bool comChave)
{
    QString fil, cod;
    if (comChave) {
        // Padding an empty box gives blanks, which Vazio still counts as blank, so the test below
        // can work on the padded code.
        cod = PreencheEsquerda(codigo->text().trimmed(), u' ', 6);
        codigo->setText(cod);
        fil = Valor(filial);
        if (Vazio(fil) || Vazio(cod))
            return;
    }
    if (!frmAchaPar)
        return;
    const bool achou = motorista ? frmAchaPar->LocalizaMotorista(fil, cod) : frmAchaPar->LocalizaParceiro(fil, cod);
    if (!achou)
        return;
    DefineValorComboDominio(filial, fil);
    codigo->setText(PreencheEsquerda(cod, u' ', 6));
    nome->setText(TdmFiltroLogistica::AbreNome(nomes, fil, codigo->text()));
}

void PreparaCriterios(QComboBox *tipo, QLineEdit *serie, QLineEdit *placa, QLineEdit *ecf, QLineEdit *nota,
                      std::initializer_list<QDateEdit *> datas)
{
    // The item data are the codes AplicaTipoDocumento compares: "O" opens the DAV group, "N" the
    // note and nature groups, and "A", chosen at the start, none of them.
    tipo->addItem(u"Orçamentos e Notas Fiscais"_s, u"A"_s);
    tipo->addItem(u"Somente Orçamentos"_s, u"O"_s);
    tipo->addItem(u"Somente Notas Fiscais"_s, u"N"_s);
    tipo->setCurrentIndex(0);
    UpperCaseOnTyping(serie);
    UpperCaseOnTyping(placa);
    ecf->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,3}"_s), ecf));
    nota->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,8}"_s), nota));
    for (QDateEdit *d : datas)
        PreparaDataEmBranco(d);
}

}  // namespace filtro_logistica
