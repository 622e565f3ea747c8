// What the logistics filter (ljffilog) and the load-content printing (ljfimpcar) share: their
// document, partner and value criteria are the same widgets under the same names, set up,
// switched by the document kind and normalised on leaving them the same way. Only for those
// two screens; the templates take either screen's generated Ui.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <initializer_list>

class Query;
class QCheckBox;
class QDateEdit;

namespace filtro_logistica {

// The domain lists of the criteria.
constexpr int ListaFiliais = 31;
constexpr int ListaUsuarios = 39;
constexpr int ListaNaturezas = 60;
constexpr int ListaSituacoesItem = 84;
constexpr int ListaRegioes = 85;

inline bool Vazio(const QString &texto) { return texto.trimmed().isEmpty(); }
// The code of a domain-list combo box (empty when none is chosen).
QString Valor(const QComboBox *combo);

// The inputs a tick box governs: those given (where two boxes share a group, each governs the
// input on its row), else every input of its group but the box. While the box is ticked and
// the criteria are open they are enabled (the names beside the partner codes never are) in
// the window colour, else disabled in the button face; unticking empties them.
void AplicaMarcacao(QCheckBox *caixa, QList<QWidget *> entradas, bool aberto, const QWidget *nomeParceiro,
                    const QWidget *nomeMotorista);
// A group the document kind allows or not: enabled, or disabled with its caption greyed.
void HabilitaGrupo(QWidget *grupo, bool ativo);

// Leaving a value box: a decimal completed to two places after the comma ("5" -> "5,00",
// "5," -> "5,00", "5,5" -> "5,50"); a blank box stays blank.
void CompletaDecimal(QLineEdit *campo);
// Leaving the DAV number: with a branch chosen, the number right-aligned with zeros to 8.
void NormalizaOrcamento(const QComboBox *filial, QLineEdit *numero);
// Leaving the note number: right-aligned with blanks to 6.
void NormalizaNota(QLineEdit *numero);
// The DAV lookup's choice put into the branch and number boxes (nothing on cancel).
void EscolheOrcamento(QComboBox *filial, QLineEdit *numero);
// The partner (or driver) lookup. With the typed key (comChave) the code is right-aligned to 6
// first and nothing is looked up while the branch or the code is blank; a key found goes back
// into the boxes and the name beside it is read through nomes.
void LocalizaParceiro(QComboBox *filial, QLineEdit *codigo, QLineEdit *nome, Query &nomes, bool motorista,
                      bool comChave);

// The criteria both screens build alike: the document kinds (both, DAVs only, notes only; the
// first chosen), upper-case series and plate, digits only in the ECF (3) and the note number
// (8), and the period and creation dates blank.
void PreparaCriterios(QComboBox *tipo, QLineEdit *serie, QLineEdit *placa, QLineEdit *ecf, QLineEdit *nota,
                      std::initializer_list<QDateEdit *> datas);
template <class Ui>
void PreparaCriterios(Ui &ui)
{
    PreparaCriterios(ui.cb_Tip, ui.ed_SerDoc, ui.ed_Placa, ui.ed_EcfDoc, ui.ed_NumDoc,
                     {ui.ed_PerIni, ui.ed_PerFim, ui.cb_DatCriIni, ui.cb_DatCriFim});
}

// The groups the chosen document kind allows: the DAV group with DAVs only, the note and nature
// groups with notes only; the box of a group not allowed is unticked.
template <class Ui>
void AplicaTipoDocumento(Ui &ui)
{
    const QString tipo = ui.cb_Tip->currentData().toString();
    const bool orcamento = tipo == QLatin1String("O");
    const bool nota = tipo == QLatin1String("N");
    HabilitaGrupo(ui.gb_Orc, orcamento);
    HabilitaGrupo(ui.gb_Doc, nota);
    HabilitaGrupo(ui.gb_Nat, nota);
    if (!orcamento)
        ui.ck_Orc->setChecked(false);
    if (!nota) {
        ui.ck_Doc->setChecked(false);
        ui.ck_Nat->setChecked(false);
    }
}

// The screen's handlers wired to the shared criteria: the document kind chosen, the DAV, note,
// customer and driver codes and the value boxes left, the DAV, customer and driver search
// buttons.
template <class Tela, class Ui>
void LigaCriterios(Tela *tela, Ui &ui, std::initializer_list<QLineEdit *> valores)
{
    QObject::connect(ui.cb_Tip, &QComboBox::activated, tela, [tela] { tela->cb_TipChange(); });
    QObject::connect(ui.cb_CodOrc, &QLineEdit::editingFinished, tela, [tela] { tela->cb_CodOrcExit(); });
    QObject::connect(ui.ed_NumDoc, &QLineEdit::editingFinished, tela, [tela] { tela->ed_NumDocExit(); });
    QObject::connect(ui.cb_CodPar, &QLineEdit::editingFinished, tela, [tela] { tela->cb_CodParExit(); });
    QObject::connect(ui.cb_CodMot, &QLineEdit::editingFinished, tela, [tela] { tela->cb_CodMotExit(); });
    for (QLineEdit *e : valores)
        QObject::connect(e, &QLineEdit::editingFinished, tela, [tela, e] { tela->DecimalExit(e); });
    QObject::connect(ui.bt_CodOrc, &QToolButton::clicked, tela, [tela] { tela->bt_CodOrcClick(); });
    QObject::connect(ui.bt_CodPar, &QToolButton::clicked, tela, [tela] { tela->bt_CodParClick(); });
    QObject::connect(ui.bt_CodMot, &QToolButton::clicked, tela, [tela] { tela->bt_CodMotClick(); });
}

// The customer or the driver boxes of the screen, looked up (see above).
template <class Ui>
void LocalizaParceiro(Ui &ui, Query &nomes, bool motorista, bool comChave)
{
    if (motorista)
        LocalizaParceiro(ui.cb_FilMot, ui.cb_CodMot, ui.ed_NomMot, nomes, true, comChave);
    else
        LocalizaParceiro(ui.cb_FilPar, ui.cb_CodPar, ui.ed_Nompar, nomes, false, comChave);
}

}  // namespace filtro_logistica
