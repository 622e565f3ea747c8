/*
 * Takes a collector's file from the choice of layout to the inventory's last counts, with a modal
 * review in between. ImportaColetor parses the file once into memory and stages it twice: first in
 * a unit of work that ends without a commit, just to fill the review grid, and again after the
 * user confirms, in the unit that also saves the screen and applies the readings. The parsed
 * readings, not the staged rows, are what crosses the review. The screen is loaded again only
 * after the commit has succeeded.
 */
#include "stock/ljfcoletor.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdinven.h"
#include "stock/ljfinven.h"
#include "stock/ljucoletor.h"

#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// Points to the first live review window, or is null; the constructor fills it and the destructor
// of that same window empties it.
TfrmColetor *frmColetor = nullptr;

TfrmColetor::TfrmColetor(QWidget *parent) : TfrmColetor(SharedDatabase(), parent) {}

TfrmColetor::~TfrmColetor()
{
    // A second window may exist beside the registered one, and its end must not clear a pointer
    // that is still good.
    if (frmColetor == this)
        frmColetor = nullptr;
}

TfrmColetor::TfrmColetor(Connection &db, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmColetor"_s);
    setWindowTitle(u"Dados do Coletor"_s);
    qrColetor = new Query(&db, this);
    qrColetor->setObjectName(u"qrColetor"_s);
    auto *l = new QVBoxLayout(this);
    gdColetor = new DBGrid(this);
    gdColetor->setObjectName(u"gdColetor"_s);
    gdColetor->SetReadOnly(true);
    // The flag is read from the row, not from the cell being painted, so the whole row takes one
    // colour. Anything but "T", a null included, gives the red of an unknown code.
    gdColetor->SetOnCellColor([](const GridCellInfo &c, GridCellColors &cores) {
        if (c.Value(u"ACHOU"_s).toString() == u"T"_s) {
            cores.background = QColor(0xD5, 0xEA, 0xEC);   // 15526869
            cores.foreground = Qt::black;
        } else {
            cores.background = Qt::red;
            cores.foreground = Qt::white;
        }
    });
    l->addWidget(gdColetor);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    auto *ok = new QPushButton(u"O&K"_s, this);
    ok->setObjectName(u"btOK"_s);
    auto *cancela = new QPushButton(u"&Cancelar"_s, this);
    cancela->setObjectName(u"btCancelar"_s);
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    l->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    // The grid normally holds the focus and would get F12 and Escape first, so the filter sits on
    // it as well as on the window.
    installEventFilter(this);
    gdColetor->installEventFilter(this);
    resize(760, 480);
    // The first window wins. One that an import makes for itself also lands here when there is no
    // other, and leaves again when that import ends.
    if (!frmColetor)
        frmColetor = this;
}

// Expects qrColetor to be open already. Whatever the answer, the grid is detached and the query
// closed before returning, so a shared window keeps no rows from one import to the next.
bool TfrmColetor::ConfirmaDados()
{
    gdColetor->SetDataSet(qrColetor);
    gdColetor->SetSelected({u"CODFIL\t3\tFilial\tT"_s, u"REFPRO\t20\tReferência\tT"_s, u"ACHOU\t10\tEncontrado\tT"_s,
                            u"NOMPRO\t50\tProduto\tT"_s, u"CONULT\t10\tContagem\tT"_s});
    gdColetor->SetCheckBoxColumn(u"ACHOU"_s);
    const bool ok = ExecModal(*this) == QDialog::Accepted;
    gdColetor->SetDataSet(nullptr);
    qrColetor->Close();
    return ok;
}

// Returning true consumes the key, so the grid does not act on it as well; the other keys follow
// their usual path.
bool TfrmColetor::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_F12:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

namespace {

// Passed to erro as the context put before the exception's text; the closing line break sets that
// text on a line of its own.
const QString kFormato =
    u"Formato incompatível com o tipo de coletor\r\nou dados do arquivo lido estão incorretos\r\n"_s;

// Compares two counts. Null and invalid are the same "no count", which differs from a count of
// zero: null against 0 is false, null against null is true. Numbers match within 1e-9, so 2.5 and
// 2.5000000001 are equal.
bool mesmo(const QVariant &a, const QVariant &b)
{
    const bool va = !a.isValid() || a.isNull(), vb = !b.isValid() || b.isNull();
    if (va || vb)
        return va && vb;
    return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
}

// The items whose stored last count is no longer the one the screen read (or that the screen
// never read): their numbers.
QStringList contagensAlteradas(TdmInventario &dm, const QString &codfil, const QString &sequen)
{
    // Must run with the header already locked and before the screen is saved: the lock keeps the
    // stored counts still, and the save would change the very values compared here.
    Query s(&dm.db());
    s.SQL().SetText(u"SELECT NUMITE, CONULT FROM TT_IIN WHERE CODFIL = CAST(:CODFIL AS BPCHAR)"
                    " AND SEQUEN = CAST(:SEQUEN AS BPCHAR) ORDER BY NUMITE"_s);
    s.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    s.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    s.Open();
    QHash<int, QVariant> lidos;
    Query &q = *dm.quDin_ItensInventario;
    // The filter is lifted for the walk, because an item hidden by it would be missing from the
    // map and be reported as changed.
    const bool filtrada = q.Filtered();
    q.SetFiltered(false);
    q.SetUpdateRecordTypes(true, true, true, true);
    // The old value is what the screen read, whatever was typed since. With 5 read and 8 typed, a
    // stored 5 is no conflict, but a stored 7 is. Inserted rows are left out, as they were never
    // read from the database.
    for (q.First(); !q.Eof(); q.Next())
        if (q.RowUpdateStatus() != UpdateStatus::Inserted)
            lidos.insert(q.FieldByName(u"NUMITE"_s).OldValue().toInt(), q.FieldByName(u"CONULT"_s).OldValue());
    q.SetUpdateRecordTypes(true, true, true, false);
    q.SetFiltered(filtrada);
    QStringList alterados;
    for (s.First(); !s.Eof(); s.Next()) {
        const auto l = lidos.constFind(s.Fields(0).AsInteger());
        if (l == lidos.cend() || !mesmo(*l, s.Fields(1).Value()))
            alterados << s.Fields(0).AsString();
    }
    return alterados;
}

// Picks the way to show a failure, and the order matters: a refusal is shown as a plain warning
// without the context, a database error goes to its own window if there is one, and the rest falls
// through to a general message. The result is false on every path.
bool erro(const std::exception &e, const QString &contexto)
{
    if (const auto *r = dynamic_cast<const EInventarioRecusado *>(&e)) {
        ExibeMensagem(r->Message(), u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    if (dynamic_cast<const EDatabaseError *>(&e))
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia()) {
            f->TrataExcecao(nullptr, e, contexto);
            return false;
        }
    ExibeMensagem(contexto + ExceptionText(e), u"Erro"_s, TipoMensagem::Erro);
    return false;
}

// The header and the items again, as stored, through the import's own item query; the order
// chosen, the "Filtra" state and the columns hidden by the detail view stay, and the columns the
// query lacks are hidden.
void recarrega(TfrmInventario &tela, const QString &codfil, const QString &sequen)
{
    TdmInventario &dm = tela.Dados();
    Query &q = *dm.quDin_ItensInventario;
    auto *grade = tela.findChild<DBGrid *>(u"gdItens"_s);
    auto *ordem = tela.findChild<QComboBox *>(u"cbOrdem"_s);
    const bool filtrada = q.Filtered();
    // Kept by field name, since the column positions may differ once the items come from another
    // query.
    QStringList ocultas;
    if (grade)
        for (int i = 0; i < grade->model()->columnCount(); ++i)
            if (grade->isColumnHidden(i))
                if (Field *f = grade->ColumnField(i))
                    ocultas << f->FieldName();
    // The import is already committed when this runs, so a failure here is reported and leaves the
    // stored counts as they are.
    try {
        WaitCursor espera;
        if (!dm.AbreCabecalho(codfil, sequen))
            return;
        dm.quInventario->Edit();
        q.Close();
        q.SQL().SetText(SqlItensImportacao(ordem ? ordem->currentIndex() : 0));
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
        q.Open();
        // only the last count and the reference are typed; DIFERE is written by the screen
        for (int i = 0; i < q.FieldCount(); ++i) {
            Field &f = q.Fields(i);
            const QString n = f.FieldName().toUpper();
            f.SetReadOnly(n != u"CONULT"_s && n != u"REFPRO"_s && n != u"DIFERE"_s);
        }
        tela.PreparaCamposItens();
        // Put back after the query is open and its fields are prepared, with the state noted
        // before the old query was closed.
        q.SetFiltered(filtrada);
        if (grade) {
            for (const QString &c : ocultas)
                if (grade->ColumnIndex(c) >= 0)
                    grade->setColumnHidden(grade->ColumnIndex(c), true);
            // the columns this query does not have are not shown
            for (int i = 0; i < grade->model()->columnCount(); ++i)
                if (!grade->ColumnField(i))
                    grade->setColumnHidden(i, true);
        }
    } catch (const std::exception &e) {
        erro(e, u"Erro ao carregar inventário:\r\n"_s);
    }
}

} // namespace

void RegistraFormularioColetor()
{
    // The factory's window uses the shared database; ImportaColetor moves its query to the
    // inventory's connection before use.
    RegistraFormulario(u"frmColetor"_s, [](QWidget *parent) { return new TfrmColetor(parent); });
}

void ImportaColetor(TfrmInventario &tela)
{
    TdmInventario &dm = tela.Dados();
    Query &h = *dm.quInventario;
    if (!h.Active() || h.IsEmpty())
        return;
    // A first refusal from the header as loaded; the status in the database is asked again, under
    // the lock, before the counts are written.
    if (h.FieldByName(u"FLGEST"_s).AsString() == u"C"_s) {
        ExibeMensagem(u"Não é permitido importar inventário cancelado."_s, u"Inventário Cancelado"_s,
                      TipoMensagem::Aviso);
        return;
    }
    Connection &db = dm.db();
    QList<LayoutColetor> layouts;
    try {
        layouts = LayoutsColetor(db);
    } catch (const std::exception &e) {
        erro(e, kFormato);
        return;
    }
    QDialog escolha(&tela);
    escolha.setObjectName(u"frmEscolhaColetor"_s);
    escolha.setWindowTitle(u"Primeiro escolha um tipo de coletor"_s);
    auto *l = new QVBoxLayout(&escolha);
    auto *lista = new QListWidget(&escolha);
    lista->setObjectName(u"lbColetores"_s);
    lista->setToolTip(u"Coletores"_s);
    // Added in the order of the list, so that the current row serves as the index into layouts
    // below.
    for (const LayoutColetor &c : layouts)
        lista->addItem(c.nomcol);
    l->addWidget(lista);
    auto *ok = new QPushButton(u"O&K"_s, &escolha);
    ok->setObjectName(u"btOK"_s);
    QObject::connect(ok, &QPushButton::clicked, &escolha, &QDialog::accept);
    QObject::connect(lista, &QListWidget::itemDoubleClicked, &escolha, &QDialog::accept);
    l->addWidget(ok);
    // Accepting with no row selected ends the import quietly, just like closing the window.
    if (ExecModal(escolha) != QDialog::Accepted || lista->currentRow() < 0)
        return;
    const LayoutColetor layout = layouts.value(lista->currentRow());

    if (ExibeMensagem(u"Caso exista mais de uma leitura para o mesmo produto o sistema irá somar os valores. \r\n"
                      "Todas as referências de vendas serão consideradas.\r\nConfirma importar?"_s,
                      u"Confirmação"_s, TipoMensagem::Pergunta)
        != mb::IDYES)
        return;
    QFileDialog arquivo(&tela, u"Escolha o arquivo com os dados obtidos pelo coletor"_s,
                        QCoreApplication::applicationDirPath());
    arquivo.setObjectName(u"OpenDialog"_s);
    arquivo.setOption(QFileDialog::DontUseNativeDialog);
    arquivo.setFileMode(QFileDialog::ExistingFile);
    if (ExecModal(arquivo) != QDialog::Accepted || arquivo.selectedFiles().value(0).isEmpty())
        return;

    // Copied before the save and the reload, which work on the header these values come from.
    const QString codfil = h.FieldByName(u"CODFIL"_s).AsString();
    const QString sequen = h.FieldByName(u"SEQUEN"_s).AsString();
    LeiturasColetor leituras;
    // the review window created at start-up, or one for this import only
    std::unique_ptr<TfrmColetor> propria;
    TfrmColetor *revisao = frmColetor;
    // The staged rows are not committed, so they can be read only through the connection that
    // staged them.
    if (revisao)
        revisao->qrColetor->SetConnection(&db);
    else {
        propria = std::make_unique<TfrmColetor>(db, &tela);
        revisao = propria.get();
    }
    try {
        WaitCursor espera;
        // the whole file first: a malformed line stages nothing
        leituras = LeArquivoColetor(arquivo.selectedFiles().value(0), layout);
        // staged and read for the review, then rolled back: no transaction waits on the user
        UnitOfWork unidade(db);
        PreparaLeituras(db, leituras, layout.zeresq, FilialTrabalho);
        AbreRevisao(*revisao->qrColetor);
    } catch (const EArquivoColetor &e) {
        ExibeMensagem(e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return;
    } catch (const std::exception &e) {
        erro(e, kFormato);
        return;
    }
    // Giving up here needs no clean-up: the first staging is already rolled back and the screen
    // has not been saved.
    if (!revisao->ConfirmaDados())
        return;

    try {
        WaitCursor espera;
        // The screen's own changes are written by its save, a part of this unit: they settle
        // with the import's commit, and stay on the screen when anything up to it fails.
        UnitOfWork unidade(db);
        // the header locked: a save of another station waits for this one, and the counts read
        dm.TravaCabecalho(codfil, sequen);
        const QStringList alterados = contagensAlteradas(dm, codfil, sequen);
        if (!alterados.isEmpty())
            throw EInventarioRecusado(TdmInventario::kOutraEstacao.arg(alterados.join(u", "_s)));
        // Staged again from the readings in memory, because the first staging was undone; a file
        // changed during the review has no effect.
        PreparaLeituras(db, leituras, layout.zeresq, FilialTrabalho);
        // The screen's pending changes go first, so that the readings are applied to the items as
        // saved and are not overwritten by older typed counts.
        dm.Grava();
        // counts are written only while the inventory is open in the database
        if (dm.TravaCabecalho(codfil, sequen) != u"A"_s)
            throw EInventarioRecusado(TdmInventario::kNaoAberto);
        AplicaLeituras(db, codfil, sequen);
        // Leaving the block by an exception before this line undoes the save, the staging and the
        // counts together.
        unidade.Commit();
    } catch (const std::exception &e) {
        erro(e, kFormato);
        return;
    }
    recarrega(tela, codfil, sequen);
}
