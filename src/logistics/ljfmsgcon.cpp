/*
 * Shows rows taken from MsgStrings in a modal grid and keeps the yes or no given to them.
 * ExibeCargasForaDoPlano builds the table, waits in ExecModal until a button or a dismissal ends
 * the dialog, settles modalResult_ and drops the table again, so the caller reads the answer
 * afterwards. kCampos drives both the fields and the grid's columns.
 */
#include "logistics/ljfmsgcon.h"
#include "ui_ljfmsgcon.h"

#include "logistics/ljumsgstr.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

TfrmMensagemConfirmacao *frmMensagemConfirmacao = nullptr;

namespace {

// The table's fields: name, size and the width of its column in characters.
struct Campo {
    const char *nome;
    int tamanho;
    int largura;
};
// The order is that of the lists in ExibeCargasForaDoPlano, matched by position; a ninth field
// needs a ninth list and a higher bound in the loop there.
const Campo kCampos[] = {{"Carga", 13, 8},  {"Cliente", 64, 22}, {"Endereço", 105, 24}, {"Vendedor", 10, 10},
                         {"Série", 13, 11}, {"Plano", 10, 8},    {"Limite", 30, 22},    {"Valor Líquido", 12, 13}};

} // namespace

TfrmMensagemConfirmacao::TfrmMensagemConfirmacao(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TfrmMensagemConfirmacao)
{
    ui->setupUi(this);
    setObjectName(u"frmMensagemConfirmacao"_s);
    setFixedSize(size());
    ui->gd_Mensagem->SetReadOnly(true);
    ui->gd_Mensagem->SetSortOnTitleClick(false);
    ui->gd_Mensagem->setWordWrap(true);
    ui->gd_Mensagem->setShowGrid(true);
    LimpaTabela();
    connect(ui->btn_Sim, &QPushButton::clicked, this, [this] { btn_SimClick(); });
    connect(ui->Btn_Nao, &QPushButton::clicked, this, [this] { Btn_NaoClick(); });
    if (!frmMensagemConfirmacao)
        frmMensagemConfirmacao = this;
}

TfrmMensagemConfirmacao::~TfrmMensagemConfirmacao()
{
    if (frmMensagemConfirmacao == this)
        frmMensagemConfirmacao = nullptr;
    // The grid lets go of the table here, while both exist; tabela_ is a child of the dialog and
    // is deleted only after this body.
    ui->gd_Mensagem->SetDataSet(nullptr);
    delete ui;
}

void TfrmMensagemConfirmacao::LimpaTabela()
{
    // a fresh table without fields: the next showing defines them again
    ui->gd_Mensagem->SetDataSet(nullptr);
    delete tabela_;
    tabela_ = new Query(nullptr, this);
    tabela_->setObjectName(u"vt_MsgCargas"_s);
}

void TfrmMensagemConfirmacao::ExibeCargasForaDoPlano()
{
    LimpaTabela();
    for (const Campo &c : kCampos)
        tabela_->AddFieldDef(QString::fromUtf8(c.nome), FieldType::String, c.tamanho);
    tabela_->CreateDataSet();
    if (MsgStrings) {
        const QStringList *listas[] = {&MsgStrings->Cargas,   &MsgStrings->Clientes, &MsgStrings->Enderecos,
                                       &MsgStrings->Vendedores, &MsgStrings->Series, &MsgStrings->Planos,
                                       &MsgStrings->Limites,  &MsgStrings->ValoresLiquidos};
        // Cargas sets the number of rows; value(i) yields an empty text where another list is
        // shorter.
        for (int i = 0; i < MsgStrings->Cargas.size(); ++i) {
            tabela_->Append();
            for (int c = 0; c < 8; ++c)
                tabela_->Fields(c).SetAsString(listas[c]->value(i).left(kCampos[c].tamanho));
            tabela_->Post();
        }
    }
    tabela_->First();
    QStringList colunas;
    for (const Campo &c : kCampos)
        colunas << QString::fromUtf8(c.nome) + u"\t"_s + QString::number(c.largura) + u"\t"_s
                       + QString::fromUtf8(c.nome) + u"\tT"_s;
    ui->gd_Mensagem->SetDataSet(tabela_);
    ui->gd_Mensagem->SetSelected(colunas);
    // Clears the answer of an earlier showing, which the test after ExecModal would take for a new
    // one.
    modalResult_ = 0;
    const int r = ExecModal(*this);
    // Still 0 when no button was clicked, as with Esc: whatever is not a yes counts as no.
    if (modalResult_ == 0)
        modalResult_ = r == mb::IDYES ? mb::IDYES : mb::IDNO;
    // closing empties the table and removes its fields
    LimpaTabela();
}

void TfrmMensagemConfirmacao::btn_SimClick()
{
    modalResult_ = mb::IDYES;
    done(mb::IDYES);
}

void TfrmMensagemConfirmacao::Btn_NaoClick()
{
    modalResult_ = mb::IDNO;
    done(mb::IDNO);
}
