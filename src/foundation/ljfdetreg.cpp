/*
 * Shows the current record of a query in a dialog, with a choice of layout and buttons to move
 * between records. The constructor builds the controls without data; Prepara then ties the panel
 * to a query and lists its visible fields, and must run before the dialog is of use. The buttons
 * move the query's own cursor through Move, and nothing here puts it back, so the caller finds the
 * query on the record last shown.
 */
#include "foundation/ljfdetreg.h"

#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QList>
#include <QRadioButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Stays as the window title while Prepara is given only blank titles.
const QString kTituloPadrao = u"Detalhe"_s;

// The navigator's buttons: hint, arrow and how many rows each moves (INT_MAX: to the end).
struct Passo {
    const char *dica;
    Qt::ArrowType seta;
    int passo;
};
// The order here is the order on screen and the index BotaoNavegador takes: 0 goes to the first
// record, 5 to the last.
const Passo kPassos[] = {
    {"Vai para o primeiro item", Qt::UpArrow, -INT_MAX},   {"Volta 10 itens", Qt::LeftArrow, -10},
    {"Retorna ao item anterior", Qt::LeftArrow, -1},       {"Avança para o próximo item", Qt::RightArrow, 1},
    {"Avança 10 itens", Qt::RightArrow, 10},                {"Vai para o último item", Qt::DownArrow, INT_MAX},
};

} // namespace

TfrmDetalheRegistro::TfrmDetalheRegistro(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDetalheRegistro"_s);
    setWindowTitle(kTituloPadrao);
    resize(560, 480);
    auto *layout = new QVBoxLayout(this);

    auto *grupo = new QGroupBox(u"Apresentação:"_s, this);
    grupo->setObjectName(u"rgApresentacao"_s);
    auto *opcoes = new QHBoxLayout(grupo);
    apresentacao_ = new QButtonGroup(this);
    const QString textos[] = {u"Vertical "_s, u"Vertical Ajustado"_s, u"Horizontal"_s};
    for (int i = 0; i < 3; ++i) {
        auto *opcao = new QRadioButton(textos[i], grupo);
        opcao->setObjectName(u"rgApresentacao_%1"_s.arg(i));
        // The position becomes the button's id, which is later cast to
        // RecordViewPanel::Arrangement, so the texts must keep the order of that enumeration's
        // values.
        apresentacao_->addButton(opcao, i);
        opcoes->addWidget(opcao);
    }
    // One option is checked from the start so that checkedId() gives Prepara a real arrangement
    // and not -1.
    apresentacao_->button(0)->setChecked(true);
    layout->addWidget(grupo);

    auto *rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    // Created without a parent because setWidget below makes the scroll area its owner.
    rvpDetalhe_ = new RecordViewPanel;
    rvpDetalhe_->setObjectName(u"rvpDetalhe"_s);
    rolagem->setWidget(rvpDetalhe_);
    layout->addWidget(rolagem, 1);

    navegador_ = new QWidget(this);
    navegador_->setObjectName(u"dbnDetalhe"_s);
    auto *botoes = new QHBoxLayout(navegador_);
    botoes->setContentsMargins(0, 0, 0, 0);
    for (const Passo &p : kPassos) {
        auto *botao = new QToolButton(navegador_);
        botao->setArrowType(p.seta);
        botao->setToolTip(QString::fromUtf8(p.dica));
        botao->setText(QString::fromUtf8(p.dica));
        const int passo = p.passo;
        connect(botao, &QToolButton::clicked, this, [this, passo] { Move(passo); });
        botoes->addWidget(botao);
    }
    botoes->addStretch();
    layout->addWidget(navegador_);

    // idClicked comes from the user's clicks and not from setChecked, which is why Prepara sets
    // the arrangement itself.
    connect(apresentacao_, &QButtonGroup::idClicked, this, [this](int id) {
        rvpDetalhe_->SetArrangement(static_cast<RecordViewPanel::Arrangement>(id));
    });
}

// Finds the buttons among the navigator's direct children, in the order they were created; an
// index out of range gives null.
QToolButton *TfrmDetalheRegistro::BotaoNavegador(int indice) const
{
    const QList<QToolButton *> botoes = navegador_->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    return botoes.value(indice);
}

// A null or closed query is accepted and leaves the field list empty. Calling it again with a
// blank title keeps the title already shown.
void TfrmDetalheRegistro::Prepara(Query *dados, const QString &titulo, bool mostraNavegador)
{
    dados_ = dados;
    rvpDetalhe_->SetDataSet(dados);
    QStringList campos;
    if (dados && dados->Active())
        for (int i = 0; i < dados->FieldCount(); ++i) {
            const Field &f = dados->Fields(i);
            // Each entry is tab-separated: a visible field CODIGO labelled Código becomes CODIGO,
            // 0, Código, T.
            if (f.Visible())
                campos << f.FieldName() + u"\t0\t"_s + f.DisplayLabel() + u"\tT"_s;
        }
    rvpDetalhe_->SetSelected(campos);
    rvpDetalhe_->SetArrangement(static_cast<RecordViewPanel::Arrangement>(apresentacao_->checkedId()));
    rvpDetalhe_->Apply();   // each field listed read-only ("T"): its edit stays so at every row
    if (!titulo.trimmed().isEmpty())
        setWindowTitle(titulo);
    navegador_->setVisible(mostraNavegador);
}

// Does nothing without an open query that has rows.
void TfrmDetalheRegistro::Move(int passo)
{
    if (!dados_ || !dados_->Active() || dados_->IsEmpty())
        return;
    // The two extremes are markers, not distances, and are tested first so that they never reach
    // MoveBy; the other buttons pass -10, -1, 1 or 10.
    if (passo == -INT_MAX)
        dados_->First();
    else if (passo == INT_MAX)
        dados_->Last();
    else
        dados_->MoveBy(passo);
}

void ExibeDetalheRegistro(Query *dados, const QString &titulo, bool mostraNavegador, QWidget *parent)
{
    // The dialog lives only for this call, while the query stays with the caller. Prepara runs
    // before ExecModal so that the record is in place when the window opens.
    TfrmDetalheRegistro dialogo(parent);
    dialogo.Prepara(dados, titulo, mostraNavegador);
    ExecModal(dialogo);
}
