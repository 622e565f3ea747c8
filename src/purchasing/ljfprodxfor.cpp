/*
 * Checks an order's items against its supplier and offers to link those the supplier is not yet
 * recorded as selling. VerificaProdutosFornecedor collects the keys of the item lines, opens one
 * query over them and shows TfrmProdXFor on the result if it has rows. The form only records the
 * answer; the links are written afterwards from the same open list, in one unit of work. The list
 * must therefore stay open until the writing ends, and a local guard closes it on the way out.
 */
#include "purchasing/ljfprodxfor.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The order's grade items (arrays, one element per item line) less those the supplier sells;
// the same text for every order.
const QString kNaoVendidos = uR"SQL(
SELECT DISTINCT ITE.FILMAT, ITE.CODMAT, ITE.CODCOR, ITE.CODTAM, PRO.DESMAT, PRO.ESPMAT
  FROM unnest(CAST(:FILMAT AS BPCHAR[]), CAST(:CODMAT AS BPCHAR[]),
              CAST(:CODCOR AS INTEGER[]), CAST(:CODTAM AS INTEGER[])) AS ITE (FILMAT, CODMAT, CODCOR, CODTAM)
  JOIN TT_GRA GRA ON GRA.FILMAT = ITE.FILMAT AND GRA.CODMAT = ITE.CODMAT
                 AND GRA.CODCOR = ITE.CODCOR AND GRA.CODTAM = ITE.CODTAM
  JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
 WHERE NOT EXISTS (SELECT 1 FROM TT_PXF PXF
                    WHERE PXF.FILMAT = ITE.FILMAT AND PXF.CODMAT = ITE.CODMAT
                      AND PXF.CODCOR = ITE.CODCOR AND PXF.CODTAM = ITE.CODTAM
                      AND PXF.FILFOR = CAST(:FILFOR AS BPCHAR) AND PXF.CODFOR = CAST(:CODFOR AS BPCHAR))
 ORDER BY ITE.FILMAT, ITE.CODMAT, ITE.CODCOR, ITE.CODTAM
)SQL"_s;

// A link made meanwhile by another station is left as it is.
const QString kLiga = uR"SQL(
INSERT INTO TT_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR)
VALUES (CAST(:FILMAT AS BPCHAR), CAST(:CODMAT AS BPCHAR), CAST(:CODCOR AS INTEGER), CAST(:CODTAM AS INTEGER),
        CAST(:FILFOR AS BPCHAR), CAST(:CODFOR AS BPCHAR), 'F')
ON CONFLICT DO NOTHING
)SQL"_s;

// The second sentence holds because a failed write is rolled back: kNaoVendidos still finds the
// same items at the next save.
const QString kFalhaLigacao = u"Não foi possível relacionar os produtos ao fornecedor. "
                              u"Eles serão listados novamente na próxima gravação do pedido."_s;

// A PostgreSQL array literal of the texts, each quoted (keys keep their blanks).
QString arrayTexto(const QStringList &valores)
{
    QStringList partes;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled too. The text a"b becomes "a\"b", and an empty list
    // gives {}. The loop copies each text because replace changes it in place.
    for (QString v : valores)
        partes << u'"' + v.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s) + u'"';
    return u'{' + partes.join(u',') + u'}';
}

} // namespace

TfrmProdXFor::TfrmProdXFor(Query &lista, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmProdXFor"_s);
    setWindowTitle(u"Produtos não vendidos por este fornecedor"_s);
    auto *grade = new DBGrid(this);
    grade->setObjectName(u"DBGrid1"_s);
    grade->SetDataSet(&lista);
    grade->SetSelected({u"DESMAT\t30\tDescrição\tF"_s, u"ESPMAT\t24\tEspecificação\tF"_s});
    grade->SetReadOnly(true);
    auto *aviso = new QLabel(u"ATENÇÃO: estes produtos não estão relacionados ao fornecedor. Caso os produtos da "
                             u"lista acima estejam corretos, é necessário confirmar a relação."_s,
                             this);
    aviso->setObjectName(u"lbAviso"_s);
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setWordWrap(true);
    btCancelar = new QPushButton(u"&Cancelar"_s, this);
    btCancelar->setObjectName(u"btCancelar"_s);
    // QDialog lets Enter press an auto-default button. With this off on both buttons, Enter in the
    // list does not confirm a link by accident.
    btCancelar->setAutoDefault(false);
    btOk = new QPushButton(u"O&K"_s, this);
    btOk->setObjectName(u"btOk"_s);
    btOk->setToolTip(u"Confirmar. Via teclado use F12."_s);
    btOk->setAutoDefault(false);
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grade);
    layout->addWidget(aviso);
    layout->addLayout(botoes);
    setFixedSize(520, 320);
}

void TfrmProdXFor::btOkClick()
{
    // The caller reads Confirmado and not the result of the dialog, so the flag is set before
    // accept ends the modal run.
    confirmado_ = true;
    accept();
}

void TfrmProdXFor::btCancelarClick()
{
    confirmado_ = false;
    reject();
}

void TfrmProdXFor::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys carry a modifier of their own and still count as plain; with Shift, Ctrl or Alt
    // the key goes to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_F12) {
            if (btOk->isEnabled())
                btOkClick();
            // The key ends here even when the button is disabled.
            return;
        }
        if (event->key() == Qt::Key_F6) {
            if (btCancelar->isEnabled())
                btCancelarClick();
            return;
        }
    }
    // Esc arrives here and QDialog rejects the form; confirmado_ is still false then, so it counts
    // as a cancel.
    QDialog::keyPressEvent(event);
}

int VerificaProdutosFornecedor(TdmPedCompra &d, QWidget *parent)
{
    const Query &f = *d.Fornecedor;
    Query &itens = *d.Item;
    // Without a supplier row or an open item list there is nothing to compare, and 0 lets the save
    // go on.
    if (!f.Active() || f.IsEmpty() || !itens.Active())
        return 0;
    const QString filfor = f.FieldByName(u"FILPAR"_s).AsString();
    const QString codfor = f.FieldByName(u"CODPAR"_s).AsString();

    // every item line, also those a filter hides
    QStringList filmat, codmat, codcor, codtam;
    {
        // The filter and the row are noted so that the user's view can be put back; the controls
        // are disabled so the grid does not follow the walk.
        const bool filtrado = itens.Filtered();
        const int linha = itens.RecNo();
        itens.DisableControls();
        itens.SetFiltered(false);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // A line without a product has no key to check.
            if (itens.FieldByName(u"CODMAT"_s).IsNull())
                continue;
            // The four lists grow together, one element per line, because unnest pairs its arrays
            // by position.
            filmat << itens.FieldByName(u"FILMAT"_s).AsString();
            codmat << itens.FieldByName(u"CODMAT"_s).AsString();
            codcor << QString::number(itens.FieldByName(u"CODCOR"_s).AsInteger());
            codtam << QString::number(itens.FieldByName(u"CODTAM"_s).AsInteger());
        }
        // The filter goes back before the row, since the row number was taken in the filtered
        // view. The range test skips a position that does not exist.
        itens.SetFiltered(filtrado);
        if (linha > 0 && linha <= itens.RecordCount())
            itens.SetRecNo(linha);
        itens.EnableControls();
    }
    if (filmat.isEmpty())
        return 0;

    Query &lista = *d.qrDin_ProdXFor;
    lista.Close();
    lista.SQL().SetText(kNaoVendidos);
    lista.ParamByName(u"FILMAT"_s).SetAsString(arrayTexto(filmat));
    lista.ParamByName(u"CODMAT"_s).SetAsString(arrayTexto(codmat));
    // Numbers need no quoting, so 3 and 12 are joined directly as {3,12}.
    lista.ParamByName(u"CODCOR"_s).SetAsString(u'{' + codcor.join(u',') + u'}');
    lista.ParamByName(u"CODTAM"_s).SetAsString(u'{' + codtam.join(u',') + u'}');
    lista.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    lista.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    lista.Open();
    // Closes and clears the query on each return below. The form is declared later and so
    // destroyed earlier, which means its grid is gone when the query closes.
    struct Fecha {
        Query &q;
        ~Fecha()
        {
            q.Close();
            q.SQL().Clear();
        }
    } fecha{lista};
    if (lista.IsEmpty())
        return 0;

    TfrmProdXFor form(lista, parent);
    ExecModal(form);
    // A refusal writes nothing; the same items are listed again at the next check.
    if (!form.Confirmado())
        return 0;

    int ligados = 0;
    try {
        // All links of the list stand or fall together: an exception before Commit leaves the
        // block and the unit undoes those already inserted.
        UnitOfWork unidade(d.Conexao());
        Query liga(&d.Conexao());
        liga.SQL().SetText(kLiga);
        for (lista.First(); !lista.Eof(); lista.Next()) {
            liga.ParamByName(u"FILMAT"_s).SetAsString(lista.FieldByName(u"FILMAT"_s).AsString());
            liga.ParamByName(u"CODMAT"_s).SetAsString(lista.FieldByName(u"CODMAT"_s).AsString());
            liga.ParamByName(u"CODCOR"_s).SetAsInteger(lista.FieldByName(u"CODCOR"_s).AsInteger());
            liga.ParamByName(u"CODTAM"_s).SetAsInteger(lista.FieldByName(u"CODTAM"_s).AsInteger());
            liga.ParamByName(u"FILFOR"_s).SetAsString(filfor);
            liga.ParamByName(u"CODFOR"_s).SetAsString(codfor);
            liga.ExecSQL();
            // A link that already exists is skipped by ON CONFLICT and affects no row: with three
            // items listed and one linked meanwhile elsewhere, the result is 2.
            ligados += liga.RowsAffected();
        }
        unidade.Commit();
    } catch (const EDatabaseError &erro) {
        // rolled back by the unit; told in Portuguese, the server's own text left out
        QString traduzida;
        TfrmMsgDBError tradutor;
        QString texto = kFalhaLigacao;
        if (tradutor.Traduz(erro, traduzida) && !traduzida.trimmed().isEmpty())
            texto += u"\r\n"_s + traduzida;
        ExibeMensagem(texto, u"Aviso"_s, TipoMensagem::Aviso);
        // Links counted before the failure were undone with the rest, so the count is dropped.
        return 0;
    }
    return ligados;
}
