// TfrmProduto: the suppliers of each grade item ("&Fornecedores", PxF) with their cost figures,
// the suppliers' own references of the item and their purchase discounts ("Dados para
// &Compra", RefCompra and Descontos). Every change stays in the cached rows until the save.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kAtencao = u"Atenção"_s;
const QString kReplicacao = u"Replicação"_s;
const QString kFornecedorRepetido = u"Este Fornecedor já foi informado para este produto."_s;
const QString kFornecedorComReferencia = u"Não é permitido alterar um fornecedor que possua iten(s) de referência de "
                                         u"compra cadastrado(s)."_s;
const QString kFornecedorInexistente = u"O fornecedor %1-%2 (tipo %3) não está cadastrado como fornecedor ou "
                                       u"provedor. Escolha um fornecedor cadastrado."_s;
const QString kSemFornecedor = u"Não há nenhum fornecedor a ser excluído."_s;
const QString kReferenciaRepetida = u"Esta referência já foi informada para este fornecedor."_s;
const QString kICMSAcimaDe100 = u"Porcentagem de ICMS deve ser menor ou igual a 100"_s;
const QString kFreteSemPreco = u"Informe o preço de compra antes do valor do frete."_s;
const QString kPercentualNegativo = u"\"%1\" não pode ser negativo."_s;
const QString kPercentualAcimaDe100 = u"\"%1\" deve ser menor ou igual a 100."_s;
const QString kSemPesquisa = u"A pesquisa de fornecedores não está disponível nesta instalação."_s;

// The cost columns whose change marks the row's costs as typed by hand.
const QStringList kCustos{u"PRECOM"_s, u"ICMCUS"_s, u"IPICUS"_s, u"OUTCUS"_s, u"VLRFRE"_s,
                          u"PERFRE"_s, u"ALIFRE"_s, u"ICMTIP"_s, u"DACCUS"_s, u"AFICUS"_s,
                          u"MVACOM"_s, u"PRESIM"_s, u"PRELIQ"_s, u"DACSIM"_s, u"FRESIM"_s};

// The supplier grid: field, width, title ("~" breaks the line), read-only.
const QStringList kColunasPxF{
    u"FILFOR\t5\tFilial\tF"_s,
    u"CODFOR\t8\tCódigo\tF"_s,
    u"NOMCLI\t30\tRazão Social\tT"_s,
    u"ULTNOM\t20\tNome Fantasia\tT"_s,
    u"ORDPED\t6\tOrdem\tF"_s,
    u"REPASE\t8\tRepasse ICMS\tF"_s,
    u"PERICM\t9\t% ICMS Última~Compra\tT"_s,
    u"PERIPI\t9\t% IPI Última~Compra\tT"_s,
    u"ORICUS\t9\tOrigem ~dos Custos\tT"_s,
    u"DATA\t16\tData\tT"_s,
    u"PRECOM\t11\tPreço ~de Compra\tF"_s,
    u"ICMCUS\t8\t% ICMS custo\tF"_s,
    u"IPICUS\t8\t% IPI custo\tF"_s,
    u"OUTCUS\t9\tOutros Custos\tF"_s,
    u"PERFRE\t7\t% Frete\tF"_s,
    u"VLRFRE\t9\tValor~do Frete\tF"_s,
    u"ALIFRE\t9\t% ICMS do Frete\tF"_s,
    u"ICMTIP\t14\tTipo de Tributação\tF"_s,
    u"DACCUS\t9\t% de Desc/Acrés\tF"_s,
    u"ULTBAS\t10\t% de Redução~Base ICMS\tT"_s,
    u"AFICUS\t10\t% Acréscimo~Financeiro\tF"_s,
    u"MVACOM\t9\t% MVA~para compra\tF"_s,
    u"PRESIM\t11\tPreço Simulado\tF"_s,
    u"DACSIM\t16\t% de Desconto/Acréscimo~para Preço Simulado\tF"_s,
    u"PRELIQ\t11\tPreço Líquido\tF"_s,
    u"FRESIM\t16\tCusto do Frete Unitário~para Preço Simulado\tF"_s,
};
const QStringList kColunasICM{
    u"FILFOR\t5\tFilial\tT"_s,     u"SEQUEN\t10\tSequenciador\tT"_s, u"CODFOR\t8\tCódigo\tT"_s,
    u"NOMCLI\t30\tRazão Social\tT"_s, u"REFFOR\t20\tReferência\tF"_s, u"PERICM\t8\tICMS %\tF"_s,
    u"PERIPI\t8\tIPI %\tF"_s,
};
const QStringList kColunasDescontos{u"NUMDES\t6\tNúmero\tT"_s, u"DESCON\t10\tDesconto\tF"_s,
                                    u"TIPDES\t16\tTipo de desconto\tF"_s};

// Returns the field by reference, so reads and writes act on the dataset's current row and follow
// its cursor.
Field &F(Query &q, const QString &campo) { return q.FieldByName(campo); }

bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// The row of the dataset where every field named holds the value (compared as text, trimmed),
// from the first row; -1 when none.
int Procura(Query &q, const QStringList &campos, const QStringList &valores)
{
    // Moves the cursor: a hit leaves it on the row found, a miss leaves it at the end. Callers use
    // the first effect to position and must restore the row otherwise. The two lists must have
    // equal length.
    for (q.First(); !q.Eof(); q.Next()) {
        bool igual = true;
        for (int i = 0; igual && i < campos.size(); ++i)
            igual = F(q, campos.at(i)).AsString().trimmed() == valores.at(i).trimmed();
        if (igual)
            return q.RecNo();
    }
    return -1;
}

void Volta(Query &q, int recNo)
{
    // The position is clamped because rows may have gone meanwhile: going back to 5 with 3 rows
    // left lands on 3. A position of 0 or below, or an empty dataset, moves nothing.
    if (recNo > 0 && !q.IsEmpty())
        q.SetRecNo(qMin(recNo, q.RecordCount()));
}

} // namespace

// ---------------------------------------------------------------- the grids

void TfrmProduto::criaFornecedores()
{
    DBGrid *pxf = ui->gdPxF;
    pxf->SetSelected(kColunasPxF);
    pxf->SetTitleLines(2);
    pxf->SetCheckBoxColumn(u"REPASE"_s);
    pxf->SetComboColumn(u"ICMTIP"_s, {{u"Tributado"_s, u"0"_s}, {u"Não Tributado"_s, u"1"_s}, {u"Isento"_s, u"2"_s},
                                      {u"Substituído"_s, u"3"_s}, {u"Isento no Estado"_s, u"4"_s}});
    pxf->SetComboColumn(u"ORICUS"_s, {{u"Compras"_s, u"C"_s}, {u"Manual"_s, u"M"_s}, {u"Pedido"_s, u"P"_s}});
    pxf->SetAllowInsert(true);
    pxf->SetEditButton(u"CODFOR"_s, [this] { cdCODFORCustomDlg(); });
    // Returns true once the value was written here and false for a column it does not handle.
    // Writing through the row first matters, because the rules called afterwards read the new
    // value from the dataset.
    pxf->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        Query &q = *dm_->PxF;
        const QString nome = campo.toUpper();
        if (nome == u"FILFOR"_s) {
            // a new row stays new until its supplier is chosen
            if (!q.Editing())
                q.Edit();
            F(q, nome).SetValue(valor);
            return true;
        }
        if (nome == u"CODFOR"_s) {
            if (!q.Editing())
                q.Edit();
            F(q, nome).SetValue(valor);
            // No Post follows here: DefineFornecedor, reached through this call, posts or cancels
            // the row itself.
            cdCODFORExit();
            return true;
        }
        // Costs, order and the repasse flag are the remaining columns handled here.
        if (!kCustos.contains(nome) && nome != u"ORDPED"_s && nome != u"REPASE"_s)
            return false;
        if (!q.Editing())
            q.Edit();
        Field &f = F(q, nome);
        f.SetValue(valor);
        // Run before the Post, so the figures derived from the new value are stored together with
        // it.
        gdPxFFieldChanged(nome);
        if (q.Editing())
            q.Post();
        return true;
    };
    // a row inserted from the keyboard is a new supplier, as "Inclui" makes one
    connect(ui->btInsereFor, &QAbstractButton::clicked, this, [this] { btInsereForClick(); });
    connect(ui->btApagaFor, &QAbstractButton::clicked, this, [this] { btApagaForClick(); });
    connect(ui->btCopiaFornecedor, &QAbstractButton::clicked, this, [this] { btCopiaFornecedorClick(); });
    connect(ui->btReplicaRepase, &QAbstractButton::clicked, this, [this] { btReplicaRepaseClick(); });

    DBGrid *icm = ui->ICM;
    icm->SetSelected(kColunasICM);
    // Reference rows are made by PreparaReferenciasCompra, one for each supplier of the item, so
    // none are inserted by hand.
    icm->SetAllowInsert(false);
    icm->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        Query &q = *dm_->RefCompra;
        const QString nome = campo.toUpper();
        if (nome != u"REFFOR"_s && nome != u"PERICM"_s)
            return false;
        if (!q.Editing())
            q.Edit();
        Field &f = F(q, nome);
        f.SetValue(valor);
        // edRefForExit posts the row itself, while ICMFieldChanged may leave it in edit; the test
        // before the Post below covers both.
        if (nome == u"REFFOR"_s)
            edRefForExit();
        else
            ICMFieldChanged(nome);
        if (q.Editing())
            q.Post();
        return true;
    };
    ui->gdDescon->SetSelected(kColunasDescontos);
}

// ---------------------------------------------------------------- suppliers

void TfrmProduto::btInsereForClick() { dm_->PxF->Append(); }

// Three empty parts make DefineFornecedor go straight to the partner search.
void TfrmProduto::cdCODFORCustomDlg() { DefineFornecedor(QString(), QString(), QString()); }

void TfrmProduto::cdCODFORExit()
{
    Query &q = *dm_->PxF;
    if (!q.Editing())
        return;
    // A row without a type is looked up as type "F", so a typed code alone does not force the
    // search.
    const QString tipfor = F(q, u"TIPFOR"_s).IsNull() ? u"F"_s : F(q, u"TIPFOR"_s).AsString();
    // The code is padded on the left to 6 characters: "123" becomes three blanks and "123". A
    // blank code becomes six blanks, which DefineFornecedor trims to empty and takes as missing.
    DefineFornecedor(F(q, u"FILFOR"_s).AsString(), F(q, u"CODFOR"_s).AsString().trimmed().rightJustified(6, u' '),
                     tipfor);
}

// Settles the supplier of the current row: complete the key, find the partner, refuse repeats and
// suppliers tied to references, then write the names. The row must be on the cursor at entry. It
// leaves posted, restored, deleted or cancelled, but not half edited on a normal return.
void TfrmProduto::DefineFornecedor(const QString &filforDado, const QString &codforDado, const QString &tipforDado)
{
    Query &pxf = *dm_->PxF;
    // Local copies, because the search below fills in the parts the user picks.
    QString filfor = filforDado, codfor = codforDado, tipfor = tipforDado;
    // 1. a part missing: the partner search
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty() || tipfor.trimmed().isEmpty()) {
        bool escolheu = false;
        if (frmAchaPar)
            escolheu = frmAchaPar->LocalizaFornecedorProvedor(filfor, codfor, tipfor);
        else
            ExibeMensagem(kSemPesquisa, kAviso, TipoMensagem::Aviso);
        if (!escolheu) {
            // Giving up the search drops a row still being inserted and undoes the code typed over
            // an existing one.
            if (pxf.Editing())
                pxf.Cancel();
            return;
        }
    }
    // 2. the partner of that key and type; a key that names none would only fail the save
    Query &provedor = *dm_->Provedor;
    // Closed before the parameters change, so that Open fetches the partner of this key and not
    // the previous result. It stays open, since step 8 reads the names from it.
    provedor.Close();
    provedor.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    provedor.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    provedor.ParamByName(u"TIPFOR"_s).SetAsString(tipfor);
    provedor.Open();
    if (provedor.IsEmpty()) {
        ExibeMensagem(kFornecedorInexistente.arg(filfor.trimmed(), codfor.trimmed(), tipfor.trimmed()), kAviso,
                      TipoMensagem::Aviso);
        if (pxf.Editing())
            pxf.Cancel();
        return;
    }
    const QString nome = F(provedor, u"NOMCLI"_s).AsString();

    // 3. and 9.: detached and unlocked while the rows are written, on every path
    std::exception_ptr falha;
    {
        // The code below walks and rewrites the rows being shown, so the grid is detached first;
        // the guard undoes this and the lock together.
        pxf.DisableControls();
        Bloqueia(false, 0);
        const auto fim = Limpeza(falha, [this, &pxf] {
            pxf.EnableControls();
            Bloqueia(true, 0);
        });
        // Puts back just the item and supplier keys, since these are what was typed over. The
        // names still belong to the old supplier, because they are written in step 8.
        const auto restauraFornecedor = [&pxf] {
            pxf.Edit();
            for (const QString &c : {u"FILMAT"_s, u"CODMAT"_s, u"FILFOR"_s, u"CODFOR"_s})
                F(pxf, c).SetValue(F(pxf, c).OldValue());
            pxf.Post();
        };
        // 4. a new row takes its item and the supplier's key
        if (pxf.State() == DataSetState::Insert) {
            // The colour and size come from the current grade row. PxF is filtered on these two,
            // so without them the posted row would not show under its item. Type and names are
            // left for step 8.
            F(pxf, u"FILMAT"_s).SetValue(F(*dm_->Produto, u"FILMAT"_s).Value());
            F(pxf, u"CODMAT"_s).SetValue(F(*dm_->Produto, u"CODMAT"_s).Value());
            F(pxf, u"CODCOR"_s).SetValue(F(*dm_->Grade, u"CODCOR"_s).Value());
            F(pxf, u"CODTAM"_s).SetValue(F(*dm_->Grade, u"CODTAM"_s).Value());
            F(pxf, u"FILFOR"_s).SetValue(filfor);
            F(pxf, u"CODFOR"_s).SetValue(codfor);
        }
        // a changed row that names its own supplier again changes nothing of its supplier
        const bool mesmo = pxf.State() == DataSetState::Edit && F(pxf, u"FILFOR"_s).OldValue().toString() == filfor
                           && F(pxf, u"CODFOR"_s).OldValue().toString() == codfor;
        // 5. a supplier of that company name already listed for the item (two partners of one
        // name count as one supplier)
        if (pxf.Editing())
            pxf.Post();
        // Taken after the Post, once the row has its settled place; the scan below moves the
        // cursor and needs this number to skip the row itself.
        const int atual = pxf.RecNo();
        QString mensagem;
        bool repetido = false;
        // With the supplier unchanged the loop body does not run, but First has already moved the
        // cursor, so the row is found again below through its number.
        for (pxf.First(); !mesmo && !pxf.Eof(); pxf.Next())
            if (pxf.RecNo() != atual && F(pxf, u"NOMCLI"_s).AsString() == nome) {
                repetido = true;
                break;
            }
        if (repetido) {
            mensagem += u"\n\r"_s + kFornecedorRepetido;
            // A row just inserted has no name yet, which is how it is told apart. With supplier A
            // in row 1 and a new row 2 for the same name, row 2 has a null name and is deleted.
            int semNome = -1;
            for (pxf.First(); !pxf.Eof(); pxf.Next())
                if (F(pxf, u"NOMCLI"_s).IsNull()) {
                    semNome = pxf.RecNo();
                    break;
                }
            if (semNome > 0) {
                pxf.SetRecNo(semNome);
                pxf.Delete();
            } else {
                // No unnamed row means an existing supplier was changed to a repeated one: the row
                // stays and gets its old key back.
                Volta(pxf, atual);
                restauraFornecedor();
            }
        } else {
            Volta(pxf, atual);
        }
        // 6.
        if (!mensagem.isEmpty()) {
            ExibeMensagem(mensagem, kAviso, TipoMensagem::Informacao);
        } else {
            // 7. a stored row whose old supplier has typed purchase references keeps it
            bool recusado = false;
            // These are the values before the change; both are null for a newly inserted row,
            // which therefore skips this step.
            const QVariant filAntigo = F(pxf, u"FILFOR"_s).OldValue(), codAntigo = F(pxf, u"CODFOR"_s).OldValue();
            if (!mesmo && !filAntigo.isNull() && !codAntigo.isNull()) {
                Query &ref = *dm_->RefCompra;
                const bool filtrado = ref.Filtered();
                // The filter shows a single item. Taking it off makes a reference on any item of
                // the product count against the change.
                ref.SetFiltered(false);
                // Rows with an empty reference do not count: PreparaReferenciasCompra creates them
                // for each supplier by itself.
                for (ref.First(); !ref.Eof(); ref.Next())
                    if (F(ref, u"FILFOR"_s).AsString() == filAntigo.toString()
                        && F(ref, u"CODFOR"_s).AsString() == codAntigo.toString() && !Vazio(F(ref, u"REFFOR"_s))) {
                        recusado = true;
                        break;
                    }
                // The view of the current item comes back before a message can be shown.
                ref.SetFiltered(filtrado);
                ref.First();
                if (recusado) {
                    ExibeMensagem(kFornecedorComReferencia, kAtencao, TipoMensagem::Informacao);
                    restauraFornecedor();
                }
            }
            // 8. the supplier with its names
            if (!recusado) {
                // An existing row reaches this point with the new key but the old names and type.
                // The name written here is what step 5 compares when the next supplier is chosen.
                pxf.Edit();
                F(pxf, u"FILMAT"_s).SetValue(F(*dm_->Produto, u"FILMAT"_s).Value());
                F(pxf, u"CODMAT"_s).SetValue(F(*dm_->Produto, u"CODMAT"_s).Value());
                F(pxf, u"FILFOR"_s).SetValue(filfor);
                F(pxf, u"CODFOR"_s).SetValue(codfor);
                F(pxf, u"TIPFOR"_s).SetValue(tipfor);
                F(pxf, u"NOMCLI"_s).SetValue(F(provedor, u"NOMCLI"_s).Value());
                F(pxf, u"ULTNOM"_s).SetValue(F(provedor, u"ULTNOM"_s).Value());
                pxf.Post();
            }
        }
    }
    // Rethrown after the block, when the controls and the lock have already been restored.
    if (falha)
        std::rethrow_exception(falha);
}

void TfrmProduto::btApagaForClick()
{
    Query &pxf = *dm_->PxF, &ref = *dm_->RefCompra, &desc = *dm_->Descontos;
    if (pxf.IsEmpty()) {
        ExibeMensagem(kSemFornecedor, kAviso, TipoMensagem::Informacao);
        return;
    }
    // A pending edit is stored first, so the key read below is that of a settled row.
    if (pxf.Editing())
        pxf.Post();
    // 2. and 6.: the reference grid's row rule off and every item's rows in view, back on every path
    icmRowChangedLigado_ = false;
    const bool refFiltrada = ref.Filtered(), descFiltrada = desc.Filtered();
    const auto volta = LimpezaMostrando([this, &ref, &desc, refFiltrada, descFiltrada] {
        // Destroyed last in this lambda, so the row rule stays off while the filters and cursors
        // are put back and comes on again even if one of those calls throws.
        const auto religa = qScopeGuard([this] { icmRowChangedLigado_ = true; });
        desc.SetFiltered(descFiltrada);
        desc.First();
        ref.SetFiltered(refFiltrada);
        ref.First();
    });
    ref.SetFiltered(false);
    desc.SetFiltered(false);
    // Copied as text because they are compared with many rows of the other two datasets.
    const QString filfor = F(pxf, u"FILFOR"_s).AsString(), codfor = F(pxf, u"CODFOR"_s).AsString();
    const auto doFornecedor = [&filfor, &codfor](Query &q) {
        return F(q, u"FILFOR"_s).AsString() == filfor && F(q, u"CODFOR"_s).AsString() == codfor;
    };
    // 3. and 4.
    int referencias = 0, descontos = 0;
    // Just typed references are counted, since blank ones mean no loss to the user, yet the
    // deletion below takes both. With 2 typed, 1 blank and 1 discount, the question names 2 and 1,
    // and 3 reference rows go.
    for (ref.First(); !ref.Eof(); ref.Next())
        if (doFornecedor(ref) && !Vazio(F(ref, u"REFFOR"_s)))
            ++referencias;
    for (desc.First(); !desc.Eof(); desc.Next())
        if (doFornecedor(desc))
            ++descontos;
    // With nothing to lose, no question is asked and the supplier is removed at once.
    if (referencias > 0 || descontos > 0) {
        const auto linha = [](int n, const QString &oque) {
            return u"- %1 %2%3\r\n"_s.arg(n).arg(n > 1 ? u"Itens"_s : u"Item"_s, oque);
        };
        QString lista;
        if (referencias > 0)
            lista += linha(referencias, u" de Referência de Compra."_s);
        if (descontos > 0)
            lista += linha(descontos, u" de Descontos na Grade."_s);
        // Any answer but yes returns before the first deletion; the guard still restores both
        // filters.
        if (ExibeMensagem(u"As seguintes informações serão perdidas: \r\n"_s + lista + u"\r\nDeseja excluir mesmo assim?"_s,
                          kAtencao, TipoMensagem::Pergunta)
            != mb::IDYES)
            return;
    }
    // 5. the references (typed or not) and the discounts of every item, then the supplier row
    for (Query *q : {&ref, &desc}) {
        q->First();
        // Delete brings the following row under the cursor, so Next is called just for rows that
        // stay. Calling it after a deletion would skip a row.
        while (!q->Eof()) {
            if (doFornecedor(*q))
                q->Delete();
            else
                q->Next();
        }
    }
    // The cursor of PxF was not moved by the scans above, so this is still the row the user chose.
    // It goes last, after what depends on it.
    pxf.Delete();
}

void TfrmProduto::FiltraFornecedoresItemGrade()
{
    Query &pxf = *dm_->PxF;
    // An open edit is stored before the filter changes which rows are in view.
    if (pxf.Editing())
        pxf.Post();
    Query &g = *dm_->Grade;
    const bool item = g.Active() && !g.IsEmpty();
    // Item 3 with size 12 gives "CODCOR = 3 AND CODTAM = 12". Both are read as integers, so no
    // quoting is needed; without a grade row both become 0.
    pxf.SetFilter(u"CODCOR = %1 AND CODTAM = %2"_s.arg(item ? F(g, u"CODCOR"_s).AsInteger() : 0)
                      .arg(item ? F(g, u"CODTAM"_s).AsInteger() : 0));
    pxf.SetFiltered(true);
}

void TfrmProduto::PreparaReferenciasCompra()
{
    Query &pxf = *dm_->PxF, &ref = *dm_->RefCompra, &desc = *dm_->Descontos;
    // 1. and 2.
    FiltraFornecedoresItemGrade();
    // After the filter above, any row of PxF carries the colour and size of the item, so the first
    // one in view is enough. An item without suppliers gives 0 and 0.
    const int cor = pxf.IsEmpty() ? 0 : F(pxf, u"CODCOR"_s).AsInteger();
    const int tam = pxf.IsEmpty() ? 0 : F(pxf, u"CODTAM"_s).AsInteger();
    const QString filtro = u" CODCOR = %1 AND CODTAM = %2"_s.arg(cor).arg(tam);
    // Compared as text, leading blank included, so the same item does not have its filter set
    // again. If the filter is right but switched off, switching it on is enough.
    if (filtro != ref.Filter()) {
        ref.SetFilter(filtro);
        ref.SetFiltered(true);
    } else if (!ref.Filtered()) {
        ref.SetFiltered(true);
    }
    // 3. a reference row for every supplier of the item
    std::exception_ptr falha;
    {
        Bloqueia(false, 3);
        // Kept because the loop runs through the suppliers; the guard brings back the row the user
        // was on.
        const int atual = pxf.RecNo();
        const auto fim = Limpeza(falha, [this, &pxf, &ref, atual] {
            Volta(pxf, atual);
            Bloqueia(true, 3);
            ref.First();
        });
        const QStringList chave{u"FILFOR"_s, u"CODFOR"_s, u"CODCOR"_s, u"CODTAM"_s};
        for (pxf.First(); !pxf.Eof(); pxf.Next()) {
            QStringList valores;
            for (const QString &c : chave)
                valores << F(pxf, c).AsString();
            // Suppliers that already have a reference row are skipped, so calling this again adds
            // nothing. With 3 suppliers and 2 reference rows, one row is appended.
            if (Procura(ref, chave, valores) > 0)
                continue;
            // The reference itself stays empty. Such a row does not stop a change of supplier and
            // is not announced when the supplier is deleted.
            ref.Append();
            F(ref, u"FILMAT"_s).SetValue(F(*dm_->Produto, u"FILMAT"_s).Value());
            F(ref, u"CODMAT"_s).SetValue(F(*dm_->Produto, u"CODMAT"_s).Value());
            // The percentages are a starting copy from the supplier row; existing reference rows
            // do not receive later changes here.
            for (const QString &c : {u"CODCOR"_s, u"CODTAM"_s, u"FILFOR"_s, u"CODFOR"_s, u"TIPFOR"_s, u"NOMCLI"_s,
                                     u"PERIPI"_s, u"PERICM"_s})
                F(ref, c).SetValue(F(pxf, c).Value());
            ref.Post();
        }
    }
    if (falha)
        std::rethrow_exception(falha);
    // 4. the discounts of the current reference row, or none
    if (!desc.Active())
        return;
    // Six fields identify the row, so discounts of another item or supplier stay out of view. The
    // values are quoted because they go into filter text.
    if (ref.Active() && !ref.IsEmpty()) {
        QStringList partes;
        for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"})
            partes << QString::fromLatin1(c) + u" = "_s + QuotedStr(F(ref, QString::fromLatin1(c)).AsString());
        desc.SetFilter(partes.join(u" AND "_s));
    } else {
        // Without a reference row, the filter asks for null keys, so discounts that belong to an
        // item are not shown.
        desc.SetFilter(u"CODCOR IS NULL AND CODTAM IS NULL"_s);
    }
    desc.SetFiltered(true);
}

// ---------------------------------------------------------------- purchase references

void TfrmProduto::edRefForExit()
{
    // REFFOR holds what is typed and VIRTUAL the reference last accepted. Repeats are looked for
    // in VIRTUAL, so this method must update it for every accepted value.
    Query &ref = *dm_->RefCompra;
    if (!ref.Editing())
        return;
    // 1. an empty reference: nothing accepted
    if (Vazio(F(ref, u"REFFOR"_s))) {
        Bloqueia(false, 3);
        const auto trava = qScopeGuard([this] { Bloqueia(true, 3); });
        // Emptying the accepted copy frees the reference, so another row of the same supplier may
        // take it.
        F(ref, u"VIRTUAL"_s).SetValue(QString());
        ref.Post();
        return;
    }
    // 2.
    std::exception_ptr falha;
    {
        ref.DisableControls();
        const QStringList chave{u"CODCOR"_s, u"CODTAM"_s, u"FILFOR"_s, u"CODFOR"_s};
        QStringList valores;
        // The key is kept because the row has one number in the filtered view and another among
        // all items, so it must be found again by its values.
        for (const QString &c : chave)
            valores << F(ref, c).AsString();
        const QString digitada = F(ref, u"REFFOR"_s).AsString();
        const bool filtrado = ref.Filtered();
        Bloqueia(false, 3);
        const auto fim = Limpeza(falha, [this, &ref] {
            Bloqueia(true, 3);
            ref.EnableControls();
        });
        ref.Post();
        // This number is valid just under the current filter: row 2 of the item may be row 14 of
        // the product.
        const int propria = ref.RecNo();
        const QString filtro = ref.Filter();
        ref.SetFiltered(false);
        // the row's own place once every item is in view
        const int propriaTodas = Procura(ref, chave, valores);
        // 3. the same reference accepted before for the supplier on another row of the product
        QString mensagem;
        // Own row aside, supplier and text must match exactly. A reference typed elsewhere but not
        // accepted has no VIRTUAL and does not count.
        for (ref.First(); !ref.Eof(); ref.Next())
            if (ref.RecNo() != propriaTodas && F(ref, u"FILFOR"_s).AsString() == valores.at(2)
                && F(ref, u"CODFOR"_s).AsString() == valores.at(3) && F(ref, u"VIRTUAL"_s).AsString() == digitada) {
                mensagem = u"\n\r"_s + kReferenciaRepetida;
                break;
            }
        if (!mensagem.isEmpty() && propriaTodas > 0) {
            // The repeated text is removed from the right row while every item is still in view,
            // before the filter renumbers the rows.
            ref.SetRecNo(propriaTodas);
            ref.Edit();
            F(ref, u"REFFOR"_s).Clear();
            ref.Post();
        }
        // 4.
        ref.SetFilter(filtro);
        ref.SetFiltered(filtrado);
        // Procura itself puts the cursor on the row under the restored filter; the old number is
        // the fallback when the key is not found.
        if (Procura(ref, chave, valores) < 0)
            Volta(ref, propria);
        // 5.
        if (!mensagem.isEmpty()) {
            // Shown after the filter and row are back, so the user returns to the item where the
            // reference was typed.
            ExibeMensagem(mensagem, kAviso, TipoMensagem::Informacao);
        } else {
            ref.Edit();
            // From here on the reference counts as taken for this supplier on the other rows.
            F(ref, u"VIRTUAL"_s).SetValue(digitada);
            ref.Post();
        }
    }
    if (falha)
        std::rethrow_exception(falha);
}

void TfrmProduto::ICMFieldChanged(const QString &campo)
{
    Query &ref = *dm_->RefCompra;
    // Exactly 100 passes, and other columns have no rule here.
    if (campo.compare(u"PERICM"_s, Qt::CaseInsensitive) != 0 || F(ref, u"PERICM"_s).AsFloat() <= 100)
        return;
    ExibeMensagem(kICMSAcimaDe100, kAviso, TipoMensagem::Aviso);
    if (!ref.Editing())
        ref.Edit();
    Field &f = F(ref, u"PERICM"_s);
    // A typed 120 over an old value of 18 goes back to 18; with no old value it becomes 0. The row
    // is left in edit for the caller to post.
    const QVariant antigo = f.OldValue();
    f.SetValue(antigo.isNull() ? QVariant(0) : antigo);
}

// ---------------------------------------------------------------- cost figures

bool TfrmProduto::RecusaFreteSemPreco(double precom, double vlrfre)
{
    // Freight is held as a share of the price, so with a price of 0 a freight value has no
    // percentage. A freight of 0 is accepted. True means refused, with the message already shown.
    if (precom != 0 || vlrfre == 0)
        return false;
    ExibeMensagem(kFreteSemPreco, kAviso, TipoMensagem::Aviso);
    return true;
}

// Returns true when the value is refused, after telling the user; nothing is written to the row.
// Negative values are refused whatever the flags, and the last flag just chooses the ICMS wording.
bool TfrmProduto::PercentualRecusado(const QString &titulo, const QVariant &lido, bool ateCem, bool icms)
{
    // the value as the grid read it through the field (a number as text with a decimal point)
    if (!lido.isValid() || lido.isNull())
        return false;
    // Text that is not a number is not judged here: it counts as not refused, like an empty value.
    bool numero = false;
    const double valor = lido.toDouble(&numero);
    if (!numero)
        return false;
    if (valor < 0) {
        ExibeMensagem(kPercentualNegativo.arg(titulo), kAviso, TipoMensagem::Aviso);
        return true;
    }
    // The limit is included: 100 passes and 100.5 does not. Without ateCem, 150 is accepted.
    if (ateCem && valor > 100) {
        ExibeMensagem(icms ? kICMSAcimaDe100 : kPercentualAcimaDe100.arg(titulo), kAviso, TipoMensagem::Aviso);
        return true;
    }
    return false;
}

void TfrmProduto::gdPxFFieldChanged(const QString &campo)
{
    // Off while a call is already running, so a write made by the rules below does not start them
    // again.
    if (!pxfFieldChangedLigado_)
        return;
    Query &q = *dm_->PxF;
    if (!q.Active() || q.IsEmpty())
        return;
    // 8.: its own writes do not run it again
    pxfFieldChangedLigado_ = false;
    const auto religa = qScopeGuard([this] { pxfFieldChangedLigado_ = true; });
    const QString nome = campo.toUpper();
    // Reads the row at each call, so a formula sees the figures written just before it.
    const auto valor = [&q](const char *c) { return F(q, QString::fromLatin1(c)).AsFloat(); };
    // Derived figures must be stored even in a field set as read-only for the user, hence the
    // special write.
    const auto escreve = [&q](const char *c, double v) {
        if (!q.Editing())
            q.Edit();
        F(q, QString::fromLatin1(c)).SetValueOverReadOnly(v);
    };
    // 1. to 5., no rounding; a purchase price of 0 or a discount of -100 % leaves the figure
    // that would be divided by it as it is
    if (nome == u"VLRFRE"_s) {
        // With a price of 200, a freight of 10 gives 5 %.
        if (valor("PRECOM") != 0) {
            escreve("PERFRE", valor("VLRFRE") * 100 / valor("PRECOM"));
        } else if (RecusaFreteSemPreco(valor("PRECOM"), valor("VLRFRE"))) {
            // The price is 0 here, so the refused freight returns to 0. Returning at once also
            // keeps the row's cost origin and date as they were.
            escreve("VLRFRE", valor("PRECOM") * valor("PERFRE") / 100);
            return;
        }
    } else if (nome == u"PERFRE"_s || nome == u"PRECOM"_s) {
        // The reverse way: a price of 200 with 5 % gives a freight of 10. After a change of price
        // the percentage is what stays fixed and the value follows.
        escreve("VLRFRE", valor("PRECOM") * valor("PERFRE") / 100);
    } else if (nome == u"PRESIM"_s || nome == u"DACSIM"_s) {
        // DACSIM is signed: -10 on a simulated price of 100 gives a net price of 90.
        escreve("PRELIQ", (valor("DACSIM") / 100 + 1) * valor("PRESIM"));
    } else if (nome == u"PRELIQ"_s) {
        // Undoes the formula above: a net price of 90 with -10 gives 100 again. At -100 the
        // divisor is 0 and the simulated price is kept.
        if (valor("DACSIM") / 100 + 1 != 0)
            escreve("PRESIM", valor("PRELIQ") / (valor("DACSIM") / 100 + 1));
    }
    // 6.
    if (nome == u"ICMCUS"_s && valor("ICMCUS") > 100) {
        ExibeMensagem(kICMSAcimaDe100, kAviso, TipoMensagem::Aviso);
        // The old value replaces the refused one, or 0 when there was none, so the row does not
        // keep a rate above 100.
        const QVariant antigo = F(q, u"ICMCUS"_s).OldValue();
        if (!q.Editing())
            q.Edit();
        F(q, u"ICMCUS"_s).SetValue(antigo.isNull() ? QVariant(0) : antigo);
    }
    // 7.
    if (kCustos.contains(nome)) {
        if (!q.Editing())
            q.Edit();
        // "M" is shown as "Manual" by the grid's combo column. Origin and date are read-only
        // there, so they are written over that; calculated figures alone do not lead here, just an
        // edited cost column.
        F(q, u"ORICUS"_s).SetValueOverReadOnly(u"M"_s);
        F(q, u"DATA"_s).SetValueOverReadOnly(DataHoraServidor());
    }
}

// ---------------------------------------------------------------- copies to the other items

void TfrmProduto::btCopiaFornecedorClick()
{
    Query &pxf = *dm_->PxF, &g = *dm_->Grade;
    // Both datasets are walked below, so open edits are stored before either cursor moves.
    if (pxf.Editing())
        pxf.Post();
    if (g.Editing())
        g.Post();
    if (pxf.IsEmpty())
        return;
    if (ExibeMensagem(u"Replicar fornecedor "_s + F(pxf, u"NOMCLI"_s).AsString() + u" para demais itens ?"_s,
                      kReplicacao, TipoMensagem::Pergunta)
        != mb::IDYES)
        return;
    // 3.
    const QVariant filmat = F(pxf, u"FILMAT"_s).Value(), codmat = F(pxf, u"CODMAT"_s).Value();
    // Taken before the loop, because appending moves PxF away from the row being copied.
    const QString filfor = F(pxf, u"FILFOR"_s).AsString(), codfor = F(pxf, u"CODFOR"_s).AsString();
    const QVariant tipfor = F(pxf, u"TIPFOR"_s).Value(), repase = F(pxf, u"REPASE"_s).Value();
    Query &provedor = *dm_->Provedor;
    provedor.Close();
    provedor.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    provedor.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    provedor.ParamByName(u"TIPFOR"_s).SetAsString(tipfor.toString());
    // Fetched once for all items, just for the names; if the partner is not found the copies are
    // made with null names.
    provedor.Open();
    // 4. and 6.
    std::exception_ptr falha;
    {
        const bool filtrado = pxf.Filtered();
        // With the filter on, the suppliers of other items would be out of view, and the test in
        // the loop would add them a second time.
        pxf.SetFiltered(false);
        pxf.DisableControls();
        Bloqueia(false, 0);
        const int atual = g.RecNo();
        g.DisableControls();
        // Counted rather than set, so it can be nested. It is lowered after the grade cursor has
        // gone back, so that last move is covered as well.
        ++mudandoLinha_;
        const auto fim = Limpeza(falha, [this, &pxf, &g, filtrado, atual] {
            Bloqueia(true, 0);
            pxf.SetFiltered(filtrado);
            Volta(g, atual);
            --mudandoLinha_;
            g.EnableControls();
            pxf.EnableControls();
        });
        // 5. the supplier beside the others of each item that lacks it
        for (g.First(); !g.Eof(); g.Next()) {
            const QString cor = F(g, u"CODCOR"_s).AsString(), tam = F(g, u"CODTAM"_s).AsString();
            // Also skips the item being copied from. Of 5 items where 2 already have the supplier,
            // 3 receive a row, and a second run adds none.
            if (Procura(pxf, {u"CODCOR"_s, u"CODTAM"_s, u"FILFOR"_s, u"CODFOR"_s}, {cor, tam, filfor, codfor}) > 0)
                continue;
            // The key, type, names and repasse flag are copied; costs and order are not, so they
            // have to be filled in for each item.
            pxf.Append();
            F(pxf, u"FILMAT"_s).SetValue(filmat);
            F(pxf, u"CODMAT"_s).SetValue(codmat);
            F(pxf, u"CODCOR"_s).SetValue(F(g, u"CODCOR"_s).Value());
            F(pxf, u"CODTAM"_s).SetValue(F(g, u"CODTAM"_s).Value());
            F(pxf, u"FILFOR"_s).SetValue(filfor);
            F(pxf, u"CODFOR"_s).SetValue(codfor);
            F(pxf, u"TIPFOR"_s).SetValue(tipfor);
            F(pxf, u"REPASE"_s).SetValue(repase);
            // An empty variant leaves the name null instead of reading a field from a result
            // without rows.
            F(pxf, u"NOMCLI"_s).SetValue(provedor.IsEmpty() ? QVariant() : F(provedor, u"NOMCLI"_s).Value());
            F(pxf, u"ULTNOM"_s).SetValue(provedor.IsEmpty() ? QVariant() : F(provedor, u"ULTNOM"_s).Value());
            pxf.Post();
        }
    }
    if (falha)
        std::rethrow_exception(falha);
}

void TfrmProduto::btReplicaRepaseClick()
{
    Query &pxf = *dm_->PxF;
    if (pxf.Editing())
        pxf.Post();
    if (pxf.IsEmpty())
        return;
    if (ExibeMensagem(u"Replicar Repasse ICMS do fornecedor "_s + F(pxf, u"NOMCLI"_s).AsString()
                          + u" para demais itens ?"_s,
                      kReplicacao, TipoMensagem::Pergunta)
        != mb::IDYES)
        return;
    // Copied before the scan, since the cursor leaves the chosen row.
    const QVariant repase = F(pxf, u"REPASE"_s).Value();
    const QString filfor = F(pxf, u"FILFOR"_s).AsString(), codfor = F(pxf, u"CODFOR"_s).AsString();
    // This number belongs to the filtered view, so the guard restores the filter first and goes
    // back to the row afterwards.
    const int atual = pxf.RecNo();
    const bool filtrado = pxf.Filtered();
    pxf.DisableControls();
    const auto fim = qScopeGuard([&pxf, filtrado, atual] {
        pxf.SetFiltered(filtrado);
        Volta(pxf, atual);
        pxf.EnableControls();
    });
    pxf.SetFiltered(false);
    for (pxf.First(); !pxf.Eof(); pxf.Next()) {
        // Rows already holding the flag are skipped, the chosen one among them, so just real
        // changes are posted. An item without this supplier gains no row here; that is the work of
        // btCopiaFornecedorClick.
        if (F(pxf, u"FILFOR"_s).AsString() != filfor || F(pxf, u"CODFOR"_s).AsString() != codfor
            || F(pxf, u"REPASE"_s).Value() == repase)
            continue;
        pxf.Edit();
        F(pxf, u"REPASE"_s).SetValue(repase);
        pxf.Post();
    }
}
