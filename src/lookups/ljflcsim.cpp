/*
 * Runs one query for a given REFPRO, lists its rows in the inherited grid and hands back the
 * SIMREFPRO of the row the user confirms. The base dialog supplies the buttons, the keys and the
 * modal loop. This class supplies the result query and keeps the current row's reference in
 * escolhida_, which TomaEscolha refreshes as the current row changes.
 */
#include "lookups/ljflcsim.h"

#include "lookups/ljdlcsim.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

TFrmAchaSimilar *FrmAchaSimilar = nullptr;

TFrmAchaSimilar::TFrmAchaSimilar(QWidget *parent)
    : TfrmLocalizador(u"FrmAchaSimilar"_s, u"Pesquisa de Produtos Similares"_s, parent), dm_(dmAchaSimilar)
{
    if (!dm_)
        dm_ = new TdmAchaSimilar(this);
    Grade()->setObjectName(u"gdSimilares"_s);
    btOK()->setObjectName(u"btOk"_s);
    btPesquisar()->setVisible(false);
    Paginas()->parentWidget()->setVisible(false);   // no filters
    LigaResultado(&dm_->Similares());
    Grade()->SetSelected({u"SIMREFPRO\t20\tReferência\tT"_s, u"SIMDESMAT\t30\tDescrição\tT"_s,
                          u"SIMESPMAT\t30\tEspecificação\tT"_s, u"SIMITEDIV\t10\tDivisão\tT"_s,
                          u"SIMITESUB\t10\tSubDivisão\tT"_s, u"SIMUNIDAD\t10\tUnidade de Venda\tT"_s,
                          u"SIMPRECOV\t10\tPreço de Varejo\tT"_s});
    // Comes after the controls are set up, because only children existing at this call get the
    // keys.
    LigaTeclas();
    FrmAchaSimilar = this;
}

TFrmAchaSimilar::~TFrmAchaSimilar()
{
    if (FrmAchaSimilar == this)
        FrmAchaSimilar = nullptr;
}

Query *TFrmAchaSimilar::Resultado() const { return &dm_->Similares(); }

void TFrmAchaSimilar::TomaEscolha()
{
    const Query &q = dm_->Similares();
    if (!q.Active() || q.IsEmpty())
        escolhida_.clear();
    else
        escolhida_ = q.FieldByName(u"SIMREFPRO"_s).AsString();
}

bool TFrmAchaSimilar::LocalizaSimilar(const QString &refpro, QString &escolhida)
{
    // A call made while the list is on show would close and reopen the query under it.
    if (Exibindo())
        return false;
    Query &q = dm_->Similares();
    q.Close();
    q.ParamByName(u"REFPRO"_s).SetAsString(refpro);
    q.Open();
    LimpaEscolha();
    ResultadoAberto();   // an empty list still shows, OK then tells that nothing was chosen
    const int resultado = MostraModal();
    // Copied before closing, because ResultadoFechado clears escolhida_.
    const QString escolha = escolhida_;
    q.Close();
    ResultadoFechado();
    if (resultado != QDialog::Accepted)
        return false;
    escolhida = escolha;
    return true;
}
