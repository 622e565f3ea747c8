// The page "Notas Fiscais" of the manifest screen: the lines grid and its colours, typing a
// note and its verification, the NF group import, adding, removing, cancelling and
// reactivating lines, the delivery marks and the change log of the current line.
#include "shipping/ljfroman.h"
#include "ui_ljfroman.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shipping/ljdgrpnf.h"
#include "shipping/ljdroman.h"
#include "shipping/ljfgrpnf.h"
#include "shipping/ljfroman_comum.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QModelIndex>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The lines grid: field, width, title, group; the state picture first.
struct ColunaItem {
    // Upper-case dataset field name, the form ColunaDigitada compares against.
    const char *campo;
    int largura;
    const char *titulo;
    // Empty for a column that stands under no group heading.
    const char *grupo;
};
// The titles hold accented letters, so ConfiguraGradeItens reads titulo and grupo as UTF-8, while
// the plain field names go through Latin-1.
const ColunaItem kColunasItem[] = {
    {"FLGEST", 3, " ", ""},
    {"FILVEN", 10, "Filial", "Dados da Venda"},
    {"CODSER", 5, "Série", "Dados da Venda"},
    {"NUMECF", 5, "ECF", "Dados da Venda"},
    {"NUMNOT", 10, "Nº Nota Fiscal", "Dados da Venda"},
    {"DOCUME", 12, "Documento", "Dados da Venda"},
    {"DATHOR", 16, "Data", "Dados da Venda"},
    {"VLRLIQ", 12, "Valor (Líquido)", "Dados da Venda"},
    {"OBSERV", 25, "Observações", ""},
    {"ENTREG", 7, "Entregue", ""},
    {"DATENT", 11, "Data (Entrega)", ""},
    {"NOMCLI", 30, "Nome do Cliente / Razão Social", "Dados do Cliente"},
    {"ULTNOM", 20, "Sobrenome / Nome Fantasia", "Dados do Cliente"},
    {"ENDERE", 30, "Endereço", "Dados do Cliente"},
    {"NUMERO", 6, "Número", "Dados do Cliente"},
    {"BAIRRO", 20, "Bairro", "Dados do Cliente"},
    {"NOMCID", 20, "Cidade", "Dados do Cliente"},
    {"SIGEST", 4, "Estado", "Dados do Cliente"},
    {"CODCEP", 8, "CEP", "Dados do Cliente"},
    {"REGIAO", 20, "Região", "Dados do Cliente"},
    {"DATOPE", 16, "Data (Operação)", ""},
    {"ATU_EM", 16, "Data (Atualização)", ""},
};

// The sale boxes a user types, in the order a line is verified.
const QStringList kChaveVenda = {u"FILVEN"_s, u"CODSER"_s, u"NUMECF"_s, u"NUMNOT"_s};
// The columns a sale fills; read only but while the screen fills them.
const QStringList kColunasDaVenda = {u"FILVEN"_s, u"SEQVEN"_s, u"FLGEST"_s, u"NOMCLI"_s, u"ULTNOM"_s,
                                     u"ENDERE"_s, u"NUMERO"_s, u"BAIRRO"_s, u"NOMCID"_s, u"SIGEST"_s,
                                     u"REGIAO"_s, u"CODCEP"_s, u"DATHOR"_s, u"VLRLIQ"_s};
// What the line shows of its sale and loses when the sale is refused.
const QStringList kColunasExibidas = {u"NOMCLI"_s, u"ULTNOM"_s, u"ENDERE"_s, u"NUMERO"_s,
                                      u"BAIRRO"_s, u"NOMCID"_s, u"SIGEST"_s, u"REGIAO"_s,
                                      u"CODCEP"_s, u"DATHOR"_s, u"VLRLIQ"_s, u"DOCUME"_s};

// The cells typed into while the grid is editable.
bool ColunaDigitada(const char *campo)
{
    // qstrcmp is case sensitive, so a name added here must be spelled exactly as in kColunasItem
    // or its column stays read only.
    for (const char *c : {"FILVEN", "CODSER", "NUMECF", "NUMNOT", "OBSERV", "ENTREG", "DATENT"})
        if (qstrcmp(campo, c) == 0)
            return true;
    return false;
}

}  // namespace

// Binds the grid to qrItem and hooks the dataset's and the grid's signals to the methods that
// verify lines, refresh the hint and open the import. The log grid is set up last.
void TfrmRomaneio::ConfiguraGradeItens()
{
    QStringList colunas;
    // The fourth value marks the column read only: NUMNOT gets false and can be typed into, NOMCLI
    // gets true.
    for (const ColunaItem &c : kColunasItem)
        colunas << GridColumn{QString::fromLatin1(c.campo), c.largura, QString::fromUtf8(c.titulo),
                              !ColunaDigitada(c.campo), QString::fromUtf8(c.grupo)}
                       .ToText();
    DBGrid *grade = ui->gdItens;
    grade->SetSelected(colunas);
    grade->SetTitleLines(2);
    // Picture 9 stands for a cancelled line; any other state, an empty one included, gets picture
    // 50.
    grade->SetPictureColumn(u"FLGEST"_s, [](const QVariant &v) { return v.toString() == u"C"_s ? 9 : 50; });
    grade->SetCheckBoxColumn(u"ENTREG"_s, u"E"_s, u"A"_s);
    grade->SetDateColumn(u"DATENT"_s);
    grade->SetReadOnly(true);
    grade->SetSortOnTitleClick(false);
    grade->SetDataSet(dm_->qrItem);
    // The cells typed into wear the tip colour, the other read-only ones the button face; a
    // cancelled manifest keeps the grid's own colours.
    grade->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) {
        if (Estado() == u"C"_s)
            return;
        const QString campo = celula.fieldName.toUpper();
        // A branch on a stored line fails the first test below and falls through to the disabled
        // colour, matching the read-only state HabilitaCampos gives it.
        const bool guardada = !celula.Value(u"ATU_EM"_s).isNull();
        if ((campo == u"FILVEN"_s && !guardada) || campo == u"CODSER"_s || campo == u"NUMECF"_s
            || campo == u"NUMNOT"_s) {
            cores.background = CorObrigatorio();
            cores.foreground = Qt::black;
        } else if (campo == u"OBSERV"_s || campo == u"DATENT"_s || campo == u"ENTREG"_s) {
            cores.background = CorHabilitado();
        } else {
            cores.background = CorDesabilitado();
        }
    });

    Query *itens = dm_->qrItem;
    // A line posted from the grid is verified when one of its sale boxes changed; the boxes
    // as they were are taken when the line goes into edit.
    connect(itens, &Query::stateChanged, this, [this] {
        if (dm_->qrItem->Editing())
            GuardaChaveDigitada();
    });
    // This runs after posts made by the code as well as by the user, so TrataAlteracaoItem relies
    // on verificando_ and importando_ to skip the former.
    itens->AfterPost = [this](Query &) { TrataAlteracaoItem(); };
    connect(itens, &Query::scrolled, this, [this] { LinhaMudou(); });
    connect(itens, &Query::opened, this, [this] { LinhaMudou(); });
    connect(grade->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &atual, const QModelIndex &anterior) { SaiuDaCelula(atual, anterior); });
    HabilitaCampos(false);
    ConfiguraGradeLog();
}

void TfrmRomaneio::ConfiguraGradeLog()
{
    DBGrid *log = ui->gdLog;
    log->SetSelected({GridColumn{u"DATOPE"_s, 18, u"Data/Hora:"_s, true, QString()}.ToText(),
                      GridColumn{u"APEUSU"_s, 14, u"Usuário:"_s, true, QString()}.ToText(),
                      GridColumn{u"MSGLOG"_s, 80, u"Mensagem:"_s, true, QString()}.ToText()});
    log->SetReadOnly(true);
    log->SetSortOnTitleClick(false);
    log->SetDataSet(dm_->qrLog);
    // The filter compares with three members that FiltraLog copies from the current line, so they
    // must be set before the filter is switched on again.
    dm_->qrLog->OnFilterRecord = [this](Query &q) {
        return romaneio::Texto(&q, u"FILVEN"_s) == logFilven_ && romaneio::Texto(&q, u"SEQVEN"_s) == logSeqven_
               && romaneio::Texto(&q, u"SEQCAN"_s) == logSeqcan_;
    };
}

// ---------------------------------------------------------------- fields of a line

void TfrmRomaneio::HabilitaCampos(bool habilita)
{
    // Code that writes sale columns calls this with true, writes, posts, and calls it with false
    // again.
    Query *itens = dm_->qrItem;
    if (!itens->Active())
        return;
    // The loop locks or opens FILVEN together with the other sale columns. When locking, the step
    // after it opens FILVEN again on a line whose ATU_EM is still null, so that a new line can be
    // typed.
    for (const QString &campo : kColunasDaVenda)
        if (Field *f = itens->FindField(campo))
            f->SetReadOnly(!habilita);
    // the branch of a sale is typed on a line not yet stored
    if (!habilita)
        if (Field *f = itens->FindField(u"FILVEN"_s))
            f->SetReadOnly(LinhaGuardada());
}

// A filled ATU_EM is the mark of a stored line. A line still in insert counts as not stored
// whatever its fields hold.
bool TfrmRomaneio::LinhaGuardada() const
{
    const Query *itens = dm_->qrItem;
    return itens->Active() && !itens->IsEmpty() && itens->State() != DataSetState::Insert
           && !itens->FieldByName(u"ATU_EM"_s).IsNull();
}

// Leaves the line in edit, so several fields can be set in a row and the caller must post. For a
// column in kColunasDaVenda the caller first opens the fields with HabilitaCampos(true).
void TfrmRomaneio::DefineCampoItem(const QString &campo, const QVariant &valor)
{
    Query *itens = dm_->qrItem;
    if (!itens->Editing())
        itens->Edit();
    itens->FieldByName(campo).SetValue(valor);
}

// Closes a pending edit and then drops the blank lines NovaLinha left behind. The record position
// and the number of lines can both change here, so callers read them afterwards.
void TfrmRomaneio::TerminaEdicaoItens()
{
    Query *itens = dm_->qrItem;
    if (!itens->Active())
        return;
    // The guard is set only further down, so this post still goes through TrataAlteracaoItem and
    // may verify the note and show a warning.
    if (itens->Editing()) {
        // An insert nobody changed is cancelled, which saves posting a row just to delete it
        // below.
        if (itens->State() == DataSetState::Insert && !itens->Modified())
            itens->Cancel();
        else
            itens->Post();
    }
    // a new line nothing was typed into is no line
    const QScopedValueRollback guarda(verificando_, true);
    const int atu = itens->FieldByName(u"ATU_EM"_s).Index();
    // Going from the last row up keeps the indexes of the rows still to be visited valid after a
    // delete.
    for (int linha = itens->RecordCount() - 1; linha >= 0; --linha) {
        if (!itens->ValueAt(linha, atu).isNull())
            continue;
        bool vazia = true;
        // One of these fields with anything but blanks is enough to keep the line, even a lone
        // remark in OBSERV.
        for (const char *campo : {"FILVEN", "CODSER", "NUMECF", "NUMNOT", "SEQVEN", "OBSERV", "ENTREG", "DATENT"})
            vazia = vazia
                    && itens->ValueAt(linha, itens->FieldByName(QString::fromLatin1(campo)).Index())
                           .toString()
                           .trimmed()
                           .isEmpty();
        if (vazia) {
            // ValueAt counts rows from 0 and SetRecNo from 1, so row index 4 is record 5.
            itens->SetRecNo(linha + 1);
            itens->Delete();
        }
    }
}

// Posts the line while it is still blank; if it stays that way, the next TerminaEdicaoItens
// removes it.
void TfrmRomaneio::NovaLinha()
{
    // the line is in the grid at once, blank, to be typed into
    Query *itens = dm_->qrItem;
    itens->Append();
    itens->Post();
    ui->BtnExclui->setEnabled(true);
    ui->BtnAtiva->setEnabled(true);
    ui->BtnAtiva->setToolTip(u"Desativar Registro."_s);
}

// Gives an empty string when there is no manifest row, which VerificaCamposItem then treats as
// different from "F".
QString TfrmRomaneio::Novo() const
{
    const Query *cab = dm_->qrRomaneio;
    return romaneio::TemLinha(cab) ? cab->FieldByName(u"NOVO"_s).AsString() : QString();
}

// ---------------------------------------------------------------- typing a note

void TfrmRomaneio::GuardaChaveDigitada()
{
    // The values are stored in the order of kChaveVenda, because TrataAlteracaoItem compares them
    // by position.
    chaveDigitada_.clear();
    for (const QString &campo : kChaveVenda)
        chaveDigitada_ << romaneio::Texto(dm_->qrItem, campo);
}

// Runs after each post of a line. It looks for a changed sale box, verifies the note when there is
// one, and empties that box if the sale is refused.
void TfrmRomaneio::TrataAlteracaoItem()
{
    Query *itens = dm_->qrItem;
    // Posts made by a verification or an import are skipped, and so is a post that comes before
    // any snapshot of the boxes was taken.
    if (verificando_ || importando_ || chaveDigitada_.size() != kChaveVenda.size())
        return;
    QString alterado;
    // The search stops at the first difference. If CODSER and NUMNOT both changed, alterado is
    // CODSER, and that is the box emptied on refusal.
    for (int i = 0; i < kChaveVenda.size() && alterado.isEmpty(); ++i)
        if (romaneio::Texto(itens, kChaveVenda.at(i)) != chaveDigitada_.at(i))
            alterado = kChaveVenda.at(i);
    // Refreshed before the exits below, so the next post is compared with the values just posted
    // and not with older ones.
    GuardaChaveDigitada();
    if (alterado.isEmpty() || LinhaGuardada())
        return;
    // The posts below call this method again through AfterPost; the guard makes those inner calls
    // return at once.
    const QScopedValueRollback guarda(verificando_, true);
    // the series is kept in upper case, as its box types it
    const QString serie = romaneio::Texto(itens, u"CODSER"_s);
    // Posted before verificaItem reads the line, so "ab" is looked up as "AB". CODSER is not among
    // the locked columns and needs no HabilitaCampos.
    if (serie != serie.toUpper()) {
        DefineCampoItem(u"CODSER"_s, serie.toUpper());
        itens->Post();
    }
    // Kept in a member because SaiuDaCelula needs the outcome later, when the cursor leaves the
    // number cell.
    ultimaVerificacaoOk_ = verificaItem(true);
    if (!ultimaVerificacaoOk_) {
        // the cell just typed is emptied
        HabilitaCampos(true);
        // The changed box may be FILVEN, which can be locked, so the fields have to be opened
        // before this write.
        DefineCampoItem(alterado, QVariant());
        itens->Post();
        HabilitaCampos(false);
    }
    // Verification may have emptied a box; without a fresh snapshot that would look like a change
    // typed by the user.
    GuardaChaveDigitada();
}

// Looks up the typed sale and collects every reason to refuse it: not registered, already on this
// manifest, or active on another one. With aplica it also writes the sale into the line, and
// clears the shown columns again on refusal. Returns true when there is nothing to object to.
bool TfrmRomaneio::verificaItem(bool aplica)
{
    const QScopedValueRollback guarda(verificando_, true);
    Query *itens = dm_->qrItem;
    const QString filven = romaneio::Texto(itens, u"FILVEN"_s).trimmed();
    QString codser = romaneio::Texto(itens, u"CODSER"_s).trimmed();
    const QString numecf = romaneio::Texto(itens, u"NUMECF"_s).trimmed();
    const QString numnot = romaneio::Texto(itens, u"NUMNOT"_s).trimmed();
    // A line still missing one of its four boxes passes without a lookup, so a half-typed note
    // raises no warning.
    if (filven.isEmpty() || codser.isEmpty() || numecf.isEmpty() || numnot.isEmpty())
        return true;
    // A one-character series is looked up with a trailing blank: "1" becomes "1 ", while "AB"
    // stays as it is.
    if (codser.size() == 1)
        codser += u' ';
    dm_->AbreVenda(filven, codser, numecf, PreencheEsquerda(numnot, u' ', 6));
    Query *venda = dm_->qrVenda;

    QStringList mensagens;
    if (venda->IsEmpty()) {
        mensagens << u"Venda não registrada."_s;
    } else {
        const QString filialVenda = romaneio::Texto(venda, u"CODFIL"_s);
        const QString seqVenda = romaneio::Texto(venda, u"SEQUEN"_s);
        // the same sale on another active line of this manifest
        const int atual = itens->RecNo() - 1;
        const int cFilven = itens->FieldByName(u"FILVEN"_s).Index();
        const int cSeqven = itens->FieldByName(u"SEQVEN"_s).Index();
        const int cFlgest = itens->FieldByName(u"FLGEST"_s).Index();
        // Lines in state "C" do not count, so a sale cancelled here can be typed again on a new
        // line. One match is enough for the message.
        for (int linha = 0; linha < itens->RecordCount(); ++linha) {
            if (linha == atual)
                continue;
            if (itens->ValueAt(linha, cSeqven).toString() == seqVenda
                && itens->ValueAt(linha, cFilven).toString() == filialVenda
                && itens->ValueAt(linha, cFlgest).toString() != u"C"_s) {
                mensagens << u"Os dados desta venda já foram registrados neste romaneio."_s;
                break;
            }
        }
        // the sale active on another manifest: both the sale's and the manifest's branch count
        const Query *cab = dm_->qrRomaneio;
        const QString codfil = romaneio::Texto(cab, u"CODFIL"_s);
        const QString sequen = romaneio::Texto(cab, u"SEQUEN"_s);
        dm_->AbreBuscaRomaneio(filialVenda, seqVenda);
        Query *outros = dm_->qrBuscaRomaneio;
        // Manifests are told apart by branch and number together: number 10 of branch 01 and
        // number 10 of branch 02 are different. There is no break, so each other active manifest
        // adds its own message.
        for (outros->First(); !outros->Eof(); outros->Next())
            if ((romaneio::Texto(outros, u"CODFIL"_s) != codfil || romaneio::Texto(outros, u"SEQUEN"_s) != sequen)
                && romaneio::Texto(outros, u"FLGEST"_s) != u"C"_s)
                mensagens << u"Os dados desta venda já foram registrados no romaneio código "_s
                                 + romaneio::Texto(outros, u"SEQUEN"_s).trimmed() + u"."_s;
        outros->Close();
        if (aplica) {
            HabilitaCampos(true);
            // BuscaVenda reads FILVEN and SEQVEN back from the line, so SEQVEN has to be set and
            // posted before it is called.
            DefineCampoItem(u"SEQVEN"_s, seqVenda);
            itens->Post();
            HabilitaCampos(false);
            BuscaVenda(false);
        }
    }
    venda->Close();
    if (mensagens.isEmpty())
        return true;
    // All reasons go into one warning, one per line, instead of a box for each.
    romaneio::Aviso(mensagens.join(u'\n'));
    if (aplica)
        LimpaColunas();
    return false;
}

// Copies customer, document and values of the sale identified by FILVEN and SEQVEN into the
// current line and posts it. When no sale is found, the same fields are set to null, so no data of
// an earlier sale remains.
void TfrmRomaneio::BuscaVenda(bool copiaDocumento)
{
    const QScopedValueRollback guarda(verificando_, true);
    Query *itens = dm_->qrItem;
    dm_->AbreBuscaVenda(romaneio::Texto(itens, u"FILVEN"_s), romaneio::Texto(itens, u"SEQVEN"_s));
    Query *venda = dm_->qrBuscaVenda;
    QStringList campos = {u"FILCLI"_s, u"CODCLI"_s, u"DOCUME"_s};
    campos << kColunasExibidas;
    // Verification passes false, which leaves the series, ECF and number as the user typed them.
    if (copiaDocumento)
        campos << u"CODSER"_s << u"NUMECF"_s << u"NUMNOT"_s;
    HabilitaCampos(true);
    for (const QString &campo : std::as_const(campos))
        DefineCampoItem(campo, venda->IsEmpty() ? QVariant() : venda->FieldByName(campo).Value());
    itens->Post();
    HabilitaCampos(false);
    venda->Close();
}

// Empties only what the line shows of its sale; the boxes in kChaveVenda are not in that list and
// keep their text.
void TfrmRomaneio::LimpaColunas()
{
    const QScopedValueRollback guarda(verificando_, true);
    Query *itens = dm_->qrItem;
    HabilitaCampos(true);
    for (const QString &campo : kColunasExibidas)
        DefineCampoItem(campo, QVariant());
    itens->Post();
    HabilitaCampos(false);
}

// The result is true when something is missing, after the user has been warned, so a caller stops
// on true.
bool TfrmRomaneio::VerificaCamposItem()
{
    Query *itens = dm_->qrItem;
    // On a manifest whose NOVO is "F", a grid without lines has nothing to check.
    if (itens->IsEmpty() && itens->State() != DataSetState::Insert && Novo() == u"F"_s)
        return false;
    struct Falta {
        const char *campo;
        const char *texto;
    };
    static const Falta faltas[] = {
        {"FILVEN", "A Filial da Venda deve ser preenchida."},
        {"CODSER", "A Série (Nota Fiscal) da Venda deve ser preenchida."},
        {"NUMECF", "O Nº da ECF da Venda deve ser preenchida."},
        {"NUMNOT", "O Nº da Nota Fiscal da Venda deve ser preenchida."},
    };
    QStringList mensagens;
    // The missing boxes are gathered first: a line lacking NUMECF and NUMNOT gives a single
    // warning with two texts.
    for (const Falta &f : faltas)
        if (romaneio::Texto(itens, QString::fromLatin1(f.campo)).trimmed().isEmpty())
            mensagens << QString::fromUtf8(f.texto);
    if (mensagens.isEmpty())
        return false;
    romaneio::Aviso(mensagens.join(u'\n'));
    return true;
}

// Leaving the number of a line not yet stored whose last verification failed: the note is
// chosen in the NF group dialog instead.
void TfrmRomaneio::SaiuDaCelula(const QModelIndex &atual, const QModelIndex &anterior)
{
    Q_UNUSED(atual);
    DBGrid *grade = ui->gdItens;
    Query *itens = dm_->qrItem;
    // Reacts only to leaving the number column of an editable grid, and not to cursor moves caused
    // by a verification or an import. The row left may have been deleted meanwhile, hence the test
    // against RecordCount.
    if (verificando_ || importando_ || !anterior.isValid() || grade->ReadOnly() || !itens->Active()
        || anterior.column() != grade->ColumnIndex(u"NUMNOT"_s) || anterior.row() >= itens->RecordCount())
        return;
    const int numnot = itens->FieldByName(u"NUMNOT"_s).Index();
    const int atu = itens->FieldByName(u"ATU_EM"_s).Index();
    // An empty number, a stored line or a last verification that passed all end here without the
    // dialog.
    if (itens->ValueAt(anterior.row(), numnot).toString().trimmed().isEmpty()
        || !itens->ValueAt(anterior.row(), atu).isNull() || ultimaVerificacaoOk_)
        return;
    // The dataset may already stand on the row the user moved to. ImportaNotas(true) fills the
    // current record, so the row left is made current again: row 2 is record 3.
    if (itens->RecNo() != anterior.row() + 1)
        itens->SetRecNo(anterior.row() + 1);
    ImportaNotas(true);
}

// ---------------------------------------------------------------- NF group import

void TfrmRomaneio::BtnGrupoClick()
{
    if (!ui->BtnGrupo->isEnabled())
        return;
    ImportaNotas(false);
}

// Opens the selection dialog and turns each marked note into a line. With preencheLinhaAtual the
// first accepted note goes into the current line instead of a new one.
void TfrmRomaneio::ImportaNotas(bool preencheLinhaAtual)
{
    if (!frmGrupoNf || !dmGrupoNf)
        return;
    // Held to the end of the method: the posts below are not verified one by one, and cursor moves
    // cannot open the dialog a second time.
    const QScopedValueRollback guarda(importando_, true);
    Query *itens = dm_->qrItem;
    if (!frmGrupoNf->SelecionaNotas()) {
        ExibeMensagem(u"Nenhuma nota foi selecionada!"_s, romaneio::kTituloAviso, TipoMensagem::Informacao);
        TerminaEdicaoItens();   // the line started and left blank goes
        return;
    }
    const Query *cab = dm_->qrRomaneio;
    Query &notas = *dmGrupoNf->qr_DinGrupo;
    // There must be a current line to fill; otherwise all accepted notes are appended, after any
    // open edit has been finished and blank lines removed.
    bool preenche = preencheLinhaAtual && itens->Active() && (!itens->IsEmpty() || itens->Editing());
    if (!preenche)
        TerminaEdicaoItens();
    ui->gdItens->setUpdatesEnabled(false);
    QStringList repetidas;
    for (notas.First(); !notas.Eof(); notas.Next()) {
        if (romaneio::Texto(&notas, u"MARCADO"_s) != u"T"_s)
            continue;
        // a sale active on a line of this manifest is refused at once: the table's key
        // allows it once
        if (VendaNoRomaneio(romaneio::Texto(&notas, u"CODFIL"_s), romaneio::Texto(&notas, u"SEQUEN"_s), preenche ? itens->RecNo() : 0)) {
            repetidas << MensagemNotaRepetida(romaneio::Texto(&notas, u"CODFIL"_s) + u'-' + romaneio::Texto(&notas, u"CODSER"_s).trimmed()
                                              + u'-' + romaneio::Texto(&notas, u"NUMECF"_s) + u'/'
                                              + romaneio::Texto(&notas, u"NUMNOT"_s).trimmed());
            continue;
        }
        // Refused notes never get here, so they do not use up the current line. With notes A, B
        // and C marked and A refused, B fills the current line and C is appended.
        if (preenche)
            preenche = false;
        else
            itens->Append();
        if (!itens->Editing())
            itens->Edit();
        // FILVEN, SEQVEN, FLGEST and the customer columns are normally locked, so they are opened
        // for these writes and locked again before the post.
        HabilitaCampos(true);
        itens->FieldByName(u"FILVEN"_s).SetValue(notas.FieldByName(u"CODFIL"_s).Value());
        itens->FieldByName(u"SEQVEN"_s).SetValue(notas.FieldByName(u"SEQUEN"_s).Value());
        itens->FieldByName(u"FLGEST"_s).SetAsString(u"N"_s);
        for (const char *campo : {"NUMECF", "CODSER", "NUMNOT", "FILCLI", "CODCLI", "NOMCLI", "ULTNOM", "ENDERE",
                                  "NUMERO", "BAIRRO", "NOMCID", "SIGEST", "REGIAO", "CODCEP", "DATHOR", "VLRLIQ"}) {
            const QString nome = QString::fromLatin1(campo);
            itens->FieldByName(nome).SetValue(notas.FieldByName(nome).Value());
        }
        // The line takes its manifest key and its user from the header row, not from the note.
        for (const char *campo : {"CODFIL", "SEQUEN", "FILUSU", "CODUSU"}) {
            const QString nome = QString::fromLatin1(campo);
            itens->FieldByName(nome).SetValue(cab->FieldByName(nome).Value());
        }
        itens->FieldByName(u"SEQCAN"_s).SetAsString(romaneio::kSeqcanAtivo);
        HabilitaCampos(false);
        itens->Post();
        // The line now holds a sale picked from the dialog, so an earlier failed verification must
        // not open the dialog again on leaving the cell.
        ultimaVerificacaoOk_ = true;
    }
    notas.First();
    ui->gdItens->setUpdatesEnabled(true);
    MostraPaginaNotas();
    // The refused notes are reported together, once the grid is painting again.
    if (!repetidas.isEmpty())
        romaneio::Aviso(repetidas.join(u'\n'));
}

// Tells whether a line that is not cancelled already holds the sale. The parameter exceto is a
// record number counted from 1; 0 leaves out no line.
bool TfrmRomaneio::VendaNoRomaneio(const QString &filven, const QString &seqven, int exceto) const
{
    const Query *itens = dm_->qrItem;
    if (!itens->Active())
        return false;
    const int cFilven = itens->FieldByName(u"FILVEN"_s).Index();
    const int cSeqven = itens->FieldByName(u"SEQVEN"_s).Index();
    const int cFlgest = itens->FieldByName(u"FLGEST"_s).Index();
    for (int linha = 0; linha < itens->RecordCount(); ++linha)
        if (linha + 1 != exceto && itens->ValueAt(linha, cSeqven).toString() == seqven
            && itens->ValueAt(linha, cFilven).toString() == filven && itens->ValueAt(linha, cFlgest).toString() != u"C"_s)
            return true;
    return false;
}

// ---------------------------------------------------------------- adding and removing lines

void TfrmRomaneio::BtnIncluiClick()
{
    // Also covers direct calls: the handler does nothing while its button is disabled.
    if (!ui->BtnInclui->isEnabled())
        return;
    Query *itens = dm_->qrItem;
    if (!itens->Active())
        return;
    // Blank lines are gone after this, so the check below sees a line with content or an empty
    // grid.
    TerminaEdicaoItens();
    // VerificaCamposItem returns true for an incomplete line; no new line is started until that
    // one is completed.
    if (!itens->IsEmpty() && !importando_ && VerificaCamposItem())
        return;
    NovaLinha();
    ui->gdItens->setFocus();
}

// Removes only lines not yet stored. A stored line stays and can be cancelled through
// BtnAtivaClick.
void TfrmRomaneio::BtnExcluiClick()
{
    if (!ui->BtnExclui->isEnabled())
        return;
    Query *itens = dm_->qrItem;
    if (itens->Editing())
        itens->Post();
    if (!itens->Active() || itens->IsEmpty())
        return;
    if (LinhaGuardada()) {
        romaneio::Aviso(u"Esse item já foi gravado portanto não pode ser excluído."_s);
        return;
    }
    itens->Delete();
    // If that was the last line, this disables the buttons that need one.
    MostraPaginaNotas();
}

// Switches the current line between "C", cancelled, and "N". Cancelling has no condition, while
// reactivating first checks that the sale has not gone to another manifest.
void TfrmRomaneio::BtnAtivaClick()
{
    if (!ui->BtnAtiva->isEnabled())
        return;
    Query *itens = dm_->qrItem;
    TerminaEdicaoItens();
    if (!itens->Active() || itens->IsEmpty())
        return;
    // Keeps the post below from being taken for a typed change and verified.
    const QScopedValueRollback guarda(verificando_, true);
    if (romaneio::Texto(itens, u"FLGEST"_s) == u"C"_s) {
        QString outro;
        VerificaJaVinculado(romaneio::Texto(itens, u"FILVEN"_s), romaneio::Texto(itens, u"SEQVEN"_s), outro);
        // VerificaJaVinculado reports through outro; any text in it blocks the reactivation and
        // the line stays cancelled.
        if (!outro.isEmpty()) {
            romaneio::Aviso(u"Não é possível ativar este item, a venda está registrada em outro romaneio!"_s);
            return;
        }
        HabilitaCampos(true);
        DefineCampoItem(u"FLGEST"_s, u"N"_s);
    } else {
        HabilitaCampos(true);
        DefineCampoItem(u"FLGEST"_s, u"C"_s);
    }
    itens->Post();
    HabilitaCampos(false);
    // The cursor has not moved to another line, so the button hint is brought into line with the
    // new state by hand.
    LinhaMudou();
}

// ---------------------------------------------------------------- delivery marks

void TfrmRomaneio::ParaCadaLinha(const std::function<void()> &acao)
{
    Query *itens = dm_->qrItem;
    // Called before the guard is set, so a note still being typed is verified as usual before the
    // whole grid is walked.
    TerminaEdicaoItens();
    if (!itens->Active() || itens->IsEmpty())
        return;
    const QScopedValueRollback guarda(verificando_, true);
    const WaitCursor espera;
    ui->gdItens->setUpdatesEnabled(false);
    // Read after TerminaEdicaoItens, which may have deleted lines and shifted the numbers.
    const int linha = itens->RecNo();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            acao();
            // The action may leave a line untouched, as BtnAplicarClick does; only lines it put
            // into edit are posted.
            if (itens->Editing())
                itens->Post();
        }
    } catch (...) {
        // The position and the repainting are restored on failure too; without this the grid would
        // stay frozen.
        itens->SetRecNo(linha);
        ui->gdItens->setUpdatesEnabled(true);
        throw;
    }
    itens->SetRecNo(linha);
    ui->gdItens->setUpdatesEnabled(true);
}

void TfrmRomaneio::BtnInverteClick()
{
    if (!ui->BtnInverte->isEnabled())
        return;
    // an empty mark is a note not delivered, as "A" is: both become delivered
    ParaCadaLinha([this] {
        DefineCampoItem(u"ENTREG"_s, romaneio::Texto(dm_->qrItem, u"ENTREG"_s) == u"E"_s ? u"A"_s : u"E"_s);
    });
}

// ParaCadaLinha does not look at FLGEST, so cancelled lines are marked as well.
void TfrmRomaneio::BtnMarcaClick()
{
    if (ui->BtnMarca->isEnabled())
        ParaCadaLinha([this] { DefineCampoItem(u"ENTREG"_s, u"E"_s); });
}

void TfrmRomaneio::BtnDesmarcaClick()
{
    if (ui->BtnDesmarca->isEnabled())
        ParaCadaLinha([this] { DefineCampoItem(u"ENTREG"_s, u"A"_s); });
}

void TfrmRomaneio::BtnAplicarClick()
{
    if (!ui->BtnAplicar->isEnabled())
        return;
    if (DataEmBranco(ui->dtEntrega)) {
        romaneio::Aviso(u"Informa a data de entrega!"_s);
        return;
    }
    const QDate data = ui->dtEntrega->date();
    // Only lines marked "E" get the date, stored with the time 00:00. With marks E, A, E the first
    // and third are dated and the second keeps its DATENT.
    ParaCadaLinha([this, data] {
        if (romaneio::Texto(dm_->qrItem, u"ENTREG"_s) == u"E"_s)
            DefineCampoItem(u"DATENT"_s, QDateTime(data, QTime(0, 0)));
    });
}

// ---------------------------------------------------------------- the page and the current line

void TfrmRomaneio::MostraPaginaNotas()
{
    Query *itens = dm_->qrItem;
    // A cancelled manifest, or a screen without a manifest row, leaves the buttons and the log as
    // they are.
    if (Estado() == u"C"_s || !romaneio::TemLinha(dm_->qrRomaneio))
        return;
    const bool temLinhas = itens->Active() && (!itens->IsEmpty() || itens->Editing());
    // BtnInclui serves as the sign that the lines may be changed: while it is disabled, these
    // buttons stay disabled even if there are lines.
    for (QWidget *b : {ui->BtnInverte, ui->BtnMarca, ui->BtnDesmarca})
        b->setEnabled(temLinhas && ui->BtnInclui->isEnabled());
    HabilitaCampos(false);
    if (ui->PageControl->currentWidget() == ui->tsNotasFiscais)
        ui->gdItens->setFocus();
    ui->BtnExclui->setEnabled(temLinhas && ui->BtnInclui->isEnabled());
    ui->BtnAtiva->setEnabled(temLinhas && ui->BtnInclui->isEnabled());
    PintaCampo(ui->gdItens, temLinhas);
    const Query *cab = dm_->qrRomaneio;
    // Reads the log of the whole manifest once; FiltraLog then narrows it to the current line
    // without another query.
    dm_->AbreLog(romaneio::Texto(cab, u"CODFIL"_s), romaneio::Texto(cab, u"SEQUEN"_s));
    FiltraLog();
}

void TfrmRomaneio::LinhaMudou()
{
    Query *itens = dm_->qrItem;
    if (!itens->Active())
        return;
    ui->BtnAtiva->setToolTip(romaneio::Texto(itens, u"FLGEST"_s) == u"C"_s ? u"Ativar Registro."_s : u"Desativar Registro."_s);
    // While a verification or an import is filling fields it has opened them itself, and a scroll
    // in the middle must not lock them again.
    if (!verificando_ && !importando_)
        HabilitaCampos(false);
    FiltraLog();
}

void TfrmRomaneio::FiltraLog()
{
    Query *log = dm_->qrLog;
    const Query *itens = dm_->qrItem;
    const bool temLinha = itens->Active() && !itens->IsEmpty();
    // Without a current line the keys become empty, so no key of the previous line is left in the
    // filter.
    logFilven_ = temLinha ? romaneio::Texto(itens, u"FILVEN"_s) : QString();
    logSeqven_ = temLinha ? romaneio::Texto(itens, u"SEQVEN"_s) : QString();
    logSeqcan_ = temLinha ? romaneio::Texto(itens, u"SEQCAN"_s) : QString();
    if (!log->Active())
        return;
    // The keys changed but the filter function did not; switching it off and on makes the log
    // apply it again to its rows.
    log->SetFiltered(false);
    log->SetFiltered(true);
}
