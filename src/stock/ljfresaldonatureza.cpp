/*
 * Shows how much of one grade item is committed per branch and nature, with one grid column for
 * each active sub-stock. CarregaSaldoNatureza turns the sub-stock rows into columns and filter
 * terms of a SQL text, opens it, and has TituloColunas name the columns. Titles are matched by
 * position, so titulos_ must keep the order in which the columns were added.
 */
#include "stock/ljfresaldonatureza.h"
#include "ui_ljfresaldonatureza.h"

#include "platform/sysutils.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The grade row is narrowed to the reference before the join to the product.
const QString kItem = uR"(SELECT PRO.DESMAT, PRO.ESPMAT, GRA.REFPRO,
       SALDOEMTRANSITO(GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) AS TRANSITO
  FROM (SELECT * FROM TT_GRA GRA WHERE GRA.REFPRO = :ParRefPro) GRA
 INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT)"_s;

// There is no join condition between the two tables on purpose: a reference with three active
// sub-stocks gives three rows with the same item key. The order by CODTAB fixes the order of the
// grid columns.
const QString kPrimeiraDimensao = uR"(SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, MUL.*
  FROM TT_GRA GRA, TD_MUL MUL
 WHERE GRA.REFPRO = :ParRefPro AND MUL.MULATI = 'T'
 ORDER BY MUL.CODTAB)"_s;

} // namespace

TfreSaldoNatureza::TfreSaldoNatureza(QWidget *parent) : QWidget(parent), ui(new Ui::TfreSaldoNatureza)
{
    ui->setupUi(this);
    setObjectName(u"freSaldoNatureza"_s);
    auto cria = [this](const QString &nome, const QString &sql) {
        auto *q = new Query(&SharedDatabase(), this);
        q->setObjectName(nome);
        q->SQL().SetText(sql);
        return q;
    };
    qr_Item = cria(u"qr_Item"_s, kItem);
    qr_PrimeiraDimensao = cria(u"qr_PrimeiraDimensao"_s, kPrimeiraDimensao);
    // Starts without SQL because its columns depend on the sub-stocks active at the time of the
    // call.
    qr_ConsultaFinal = cria(u"qr_ConsultaFinal"_s, QString());
    ui->gd_Saldos->SetDataSet(qr_ConsultaFinal);
    ui->gd_Saldos->SetReadOnly(true);
    ui->gd_Saldos->setSelectionBehavior(QAbstractItemView::SelectRows);
}

TfreSaldoNatureza::~TfreSaldoNatureza() { delete ui; }

// Also clears the transit box, which is filled by hand and would otherwise keep the last item's
// quantity.
void TfreSaldoNatureza::Fecha()
{
    qr_ConsultaFinal->Close();
    qr_Item->Close();
    qr_PrimeiraDimensao->Close();
    ui->edTransito->clear();
}

void TfreSaldoNatureza::CarregaSaldoNatureza(const QString &referencia)
{
    qr_PrimeiraDimensao->ParamByName(u"ParRefPro"_s).SetAsString(referencia);
    qr_PrimeiraDimensao->Open();
    qr_Item->ParamByName(u"ParRefPro"_s).SetAsString(referencia);
    qr_Item->Open();
    // An unknown reference leaves the box blank instead of reading a field of an empty result.
    ui->edTransito->setText(qr_Item->IsEmpty() ? QString() : qr_Item->FieldByName(u"TRANSITO"_s).DisplayText());

    QString colunas;
    QString filtro;
    titulos_.clear();
    for (qr_PrimeiraDimensao->First(); !qr_PrimeiraDimensao->Eof(); qr_PrimeiraDimensao->Next()) {
        Query *d = qr_PrimeiraDimensao;
        const int codtab = d->FieldByName(u"CODTAB"_s).AsInteger();
        QString k = QString::number(codtab);
        // A minus sign cannot stand in an unquoted column alias, so code -1 becomes the alias
        // T__1. The function call still receives the real -1.
        if (k.startsWith(u'-'))
            k.replace(0, 1, u'_');
        // the item's key comes from the database: quoted, never typed
        colunas += u",SALDOVINCULOFUTURO(FIL.CODFIL,NAT.CODTAB,%1,%2,%3,%4,%5) AS T_%6"_s.arg(
            QuotedStr(d->FieldByName(u"FILMAT"_s).AsString()), QuotedStr(d->FieldByName(u"CODMAT"_s).AsString()),
            QString::number(d->FieldByName(u"CODCOR"_s).AsInteger()),
            QString::number(d->FieldByName(u"CODTAM"_s).AsInteger()), QString::number(codtab), k);
        // Each term starts with OR, which the 1=0 in the final WHERE makes valid.
        filtro += u" OR T_"_s + k + u" >0 "_s;
        titulos_ << d->FieldByName(u"DESMUL"_s).AsString();
    }
    qr_ConsultaFinal->Close();
    // The inner SELECT is needed because WHERE cannot use aliases defined at its own level. With
    // sub-stocks 1 and 2 the filter reads 1=0 OR T_1 >0 OR T_2 >0; with none it stays 1=0 and the
    // grid is empty, but the SQL is still valid.
    qr_ConsultaFinal->SQL().Assign({u"SELECT INT.*"_s, u"  FROM (SELECT FIL.CODFIL,NAT.NATURE AS NATUREZA"_s + colunas,
                                    u"          FROM TD_NAT NAT, TD_FIL FIL"_s,
                                    u"         WHERE NAT.NATFUD IS NOT NULL"_s, u"       ) INT"_s,
                                    u" WHERE  1=0"_s + filtro, u" ORDER BY CODFIL,NATUREZA"_s});
    qr_ConsultaFinal->Open();
    TituloColunas();
}

// Needs the final query open, since it walks the result's fields.
void TfreSaldoNatureza::TituloColunas()
{
    QStringList colunas;
    for (int i = 0; i < qr_ConsultaFinal->FieldCount(); ++i) {
        const QString nome = qr_ConsultaFinal->Fields(i).FieldName();
        // The first two fields are fixed, so field 2 takes titulos_[0], field 3 takes titulos_[1]
        // and so on. A position without a title shows the field name.
        const QString titulo = i == 0 ? u"Filial"_s : i == 1 ? u"Natureza"_s : titulos_.value(i - 2, nome);
        colunas << u"%1\t%2\t%3\tF"_s.arg(nome).arg(i == 1 ? 30 : 10).arg(titulo);
    }
    ui->gd_Saldos->SetSelected(colunas);
}
