// The save of the load distribution ("O&K"): the checks of the loads and items, the closing,
// partial-separation and out-of-plan confirmations, then one transaction of the private
// connection that divides the partially separated items and writes the loads and items,
// refused whole when another station changed any of its rows; and the question on closing.
#include "logistics/ljflogen.h"
#include "logistics/ljflogen_p.h"
#include "ui_ljflogen.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "logistics/ljdlogen.h"
#include "logistics/ljfmsgcon.h"
#include "logistics/ljumsgstr.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"

#include <QCloseEvent>
#include <memory>

using namespace Qt::StringLiterals;
using namespace logen;

namespace {

constexpr int PermissaoForaDoPlano = 213;

// Statement errors that mean another station holds or changed the rows: the save stops as
// a refused one, not as a failed one.
bool Concorrencia(const EDatabaseError &e) { return e.SqlState() == u"55P03"_s || e.SqlState() == u"40P01"_s; }

// A dataset shown unfiltered while the save walks it, filtered again afterwards.
class SemFiltro {
public:
    explicit SemFiltro(Query *q) : q_(q), filtrado_(q->Filtered()) { q_->SetFiltered(false); }
    ~SemFiltro() { q_->SetFiltered(filtrado_); }

private:
    Query *q_;
    bool filtrado_;
};

} // namespace

bool TfrmLogisticaEntrega::TemAlteracoes() const
{
    return AlteracoesPendentes() || (dm_->Conectado() && dm_->db_LogEnt().InTransaction());
}

void TfrmLogisticaEntrega::bt_OKClick()
{
    if (!ui->bt_OK->isEnabled())
        return;
    // 1. pending edits posted, the filter dialog's filter off, the loads chosen folded in
    for (Query *q : {dm_->qr_Cargas, dm_->qr_Montagem})
        if (q->Editing())
            q->Post();
    filtroAtivo_ = true;
    bt_FiltrosClick();

    gravou_ = false;
    {
        // 2. every item of the loading; every load, also those the day filter hides
        Reconstrucao reconstrucao(*this);
        Query *cargas = dm_->qr_Cargas;
        Query *itens = dm_->qr_Montagem;
        const QString filtroItens = itens->Filter();
        const bool itensFiltrados = itens->Filtered();
        itens->SetFiltered(false);
        const bool continua = [&] {
            // 3. loads
            QString fechamentos;
            QStringList cargasGrupo;
            {
                SemFiltro todas(cargas);
                for (cargas->First(); !cargas->Eof(); cargas->Next()) {
                    const QString numero = Texto(cargas, "CODFIL") + u'/' + Texto(cargas, "SEQUEN").trimmed();
                    if (Vazio(Texto(cargas, "PLACAS"))) {
                        ExibeMensagem(u"Faltou informar a placa para a carga "_s + numero + u"!"_s, u"Aviso"_s,
                                      TipoMensagem::Aviso);
                        return false;
                    }
                    if (Vazio(Texto(cargas, "NOMCLI"))) {
                        ExibeMensagem(u"Faltou informar o motorista para a carga "_s + numero + u"!"_s, u"Aviso"_s,
                                      TipoMensagem::Aviso);
                        return false;
                    }
                    const QString situacao = Texto(cargas, "FLGEST");
                    const bool fecha = situacao != Texto(cargas, "OLD_FLGEST") && situacao == u"F"_s;
                    const QString codigo = Texto(cargas, "CODIGO").trimmed();
                    if (fecha)
                        fechamentos += u"\r\n- "_s + codigo;
                    if ((fecha || situacao == u"A"_s) && !cargasGrupo.contains(codigo))
                        cargasGrupo << codigo;
                }
            }
            // 4. closing
            if (!fechamentos.isEmpty()
                && ExibeMensagem(u"As cargas abaixo serão fechadas: "_s + fechamentos + u"\r\nDeseja prosseguir?"_s,
                                 u"Confirmar Fechamento de Carga"_s, TipoMensagem::Pergunta)
                       != 6)
                return false;
            // 5. items
            dm_->qr_Grupos->CreateDataSet();
            QString parciais;
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const QString onde = Vazio(Texto(itens, "CARGAS")) ? u" sem carga definida"_s
                                                                   : u" da carga "_s + Texto(itens, "CARGAS");
                const QString item = Texto(itens, "DOCUME") + u"-"_s + Texto(itens, "DOCITE");
                const bool separado = Texto(itens, "FLGEST") == u"P"_s;
                const double contem = Numero(itens, "CONTEM"), qtdsep = Numero(itens, "QTDSEP");
                if (separado && !(contem > 0)) {
                    ExibeMensagem(u"Informe quantidade separada para o item "_s + item + onde + u"!"_s, u"Aviso"_s,
                                  TipoMensagem::Aviso);
                    return false;
                }
                if (separado && contem > qtdsep) {
                    ExibeMensagem(u"Quantidade separada não pode ser maior que quantidade a separar. Verifique o item "_s
                                      + item + onde + u"!"_s,
                                  u"Aviso"_s, TipoMensagem::Aviso);
                    return false;
                }
                if (cargasGrupo.contains(Texto(itens, "FILROM") + u'/' + Texto(itens, "SEQROM").trimmed()))
                    AcumulaGrupo();
                if (separado && qtdsep > contem) {
                    if (Texto(itens, "DIVISIVEL") == u"F"_s) {
                        ExibeMensagem(u"Não é possível separar parcialmente item que foi divido e ainda não foi gravado.\r\nItem "_s
                                          + item + onde + u"!"_s,
                                      u"Aviso"_s, TipoMensagem::Aviso);
                        return false;
                    }
                    parciais += u"\r\n- "_s + item;
                }
            }
            // 6. partial separations
            if (!parciais.isEmpty()
                && ExibeMensagem(u"Os seguintes itens foram separados parcialmente e serão criadas novas separações "
                                 u"para a diferença: "_s
                                     + parciais + u"\r\nDeseja prosseguir?"_s,
                                 u"Confirmar Separação Parcial"_s, TipoMensagem::Pergunta)
                       != 6)
                return false;
            // 7. payment plans
            if (!ConfirmaForaDoPlano())
                return false;
            return true;
        }();
        if (continua)
            gravou_ = Gravar();
        // 13. the grids as they were, or the screen read again after a save
        itens->SetFilter(filtroItens);
        itens->SetFiltered(itensFiltrados);
    }
    if (gravou_) {
        modoSemCarga_ = false;
        CriaSeparacao(false, u'F');
        CarregaDados();
    }
}

bool TfrmLogisticaEntrega::Gravar()
{
    Connection &db = dm_->db_LogEnt();
    Query *itens = dm_->qr_Montagem;
    // 8. the transaction an order left open, else a new one; the save commits it
    const bool aberta = db.InTransaction();
    try {
        if (!aberta)
            db.StartTransaction();
        dm_->LimitaEsperaBloqueio();
        {
            // a refusal undoes only the save's own work: an order placed before stays open
            UnitOfWork gravacao(db);
            dm_->ConfereOutrasEstacoes();
            // 9. partial separations
            for (itens->First(); !itens->Eof(); itens->Next()) {
                if (!dm_->SeparacaoParcial())
                    continue;
                if (!Vazio(Texto(itens, "FILPED")))
                    dm_->SeparaParcialmenteItemOrcamento();
                else
                    dm_->InsereRestoNota();
            }
            // 10., 11. loads before the items that point to them
            dm_->GravaCargas();
            dm_->GravaItens();
            dm_->ConfereCargasCanceladas();
            gravacao.Commit();
        }
        // 12. the whole unit, an order with it
        db.Commit();
        return true;
    } catch (const EConflitoGravacao &e) {
        if (!aberta && db.InTransaction())
            db.Rollback();
        ExibeMensagem(e.Message(), u"Aviso"_s, TipoMensagem::Aviso);
    } catch (const EDatabaseError &e) {
        if (Concorrencia(e)) {
            if (!aberta && db.InTransaction())
                db.Rollback();
            ExibeMensagem(u"Outra estação está gravando os mesmos itens ou cargas. Nada foi gravado; tente novamente "
                          u"em instantes."_s,
                          u"Aviso"_s, TipoMensagem::Aviso);
        } else {
            dm_->DesfazTransacao();
            ExibeMensagem(u"Erro ao gravar romaneio!\r\nErro: "_s + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        }
    } catch (const Exception &e) {
        dm_->DesfazTransacao();
        ExibeMensagem(u"Erro ao gravar romaneio!\r\nErro: "_s + e.Message(), u"Erro"_s, TipoMensagem::Erro);
    }
    return false;
}

void TfrmLogisticaEntrega::AcumulaGrupo()
{
    Query *itens = dm_->qr_Montagem;
    Query *grupos = dm_->qr_Grupos;
    const QVariantList chave = {Texto(itens, "FILCLI"), Texto(itens, "CODCLI"), Texto(itens, "FILENT"),
                                itens->FieldByName(u"NUMENT"_s).AsInteger(), Texto(itens, "APEPGT"),
                                Texto(itens, "APEUSU"), Texto(itens, "FILROM"), Texto(itens, "SEQROM"),
                                Texto(itens, "CODSER")};
    const double valor = Numero(itens, "CONTEM") * Numero(itens, "VLRLIQ");
    if (grupos->Locate(u"FILCLI;CODCLI;FILEND;NUMEND;APEPGT;VENUSU;FILROM;SEQROM;CODSER"_s, chave)) {
        grupos->Edit();
        grupos->FieldByName(u"ORIGEM"_s).SetAsString(Texto(itens, "ORIGEM"));
        grupos->FieldByName(u"VLRLIQ"_s).SetAsFloat(Numero(grupos, "VLRLIQ") + valor);
        grupos->Post();
        return;
    }
    grupos->Append();
    const char *campos[] = {"FILCLI", "CODCLI", "FILEND", "NUMEND", "APEPGT", "VENUSU", "FILROM", "SEQROM", "CODSER"};
    for (int i = 0; i < 9; ++i)
        grupos->FieldByName(QLatin1String(campos[i])).SetValue(chave.at(i));
    grupos->FieldByName(u"VLRLIQ"_s).SetAsFloat(valor);
    for (const char *c : {"VLRMIN", "VLRMAX", "NOMCLI", "ULTNOM", "ENDERE", "ORIGEM"})
        grupos->FieldByName(QLatin1String(c)).SetValue(itens->FieldByName(QLatin1String(c)).Value());
    grupos->Post();
}

bool TfrmLogisticaEntrega::ConfirmaForaDoPlano()
{
    Query *grupos = dm_->qr_Grupos;
    const auto numero = [](double v, int decimais) { return FormatFloat(u"#,##0."_s + QString(decimais, u'0'), v); };
    for (grupos->First(); !grupos->Eof(); grupos->Next()) {
        const double liquido = ArredondaDecimais(Numero(grupos, "VLRLIQ"), 4);
        const double minimo = ArredondaDecimais(Numero(grupos, "VLRMIN"), 4);
        const double maximo = ArredondaDecimais(Numero(grupos, "VLRMAX"), 4);
        if ((minimo <= liquido && liquido <= maximo) || Texto(grupos, "ORIGEM") != u"O"_s)
            continue;
        if (!MsgStrings)
            MsgStrings = new TMsgStrings;
        const QString serie = Texto(grupos, "CODSER").trimmed();
        MsgStrings->Adiciona(Texto(grupos, "FILROM") + u'/' + Texto(grupos, "SEQROM").trimmed(),
                             Texto(grupos, "NOMCLI") + u' ' + Texto(grupos, "ULTNOM"), Texto(grupos, "ENDERE"),
                             Texto(grupos, "VENUSU"), serie.isEmpty() ? u"Não informada"_s : serie,
                             Texto(grupos, "APEPGT"), u"de "_s + numero(minimo, 2) + u" até "_s + numero(maximo, 2),
                             numero(liquido, 4));
    }
    if (!MsgStrings)
        return true;
    // the rows live only for this confirmation, whatever its answer
    const std::unique_ptr<TMsgStrings> linhas(MsgStrings);
    struct Limpa {
        ~Limpa() { MsgStrings = nullptr; }
    } limpa;
    std::unique_ptr<TfrmMensagemConfirmacao> proprio;
    TfrmMensagemConfirmacao *dialogo = frmMensagemConfirmacao;
    if (!dialogo) {
        proprio = std::make_unique<TfrmMensagemConfirmacao>(this);
        dialogo = proprio.get();
    }
    dialogo->ExibeCargasForaDoPlano();
    if (dialogo->ModalResult() != 6)
        return false;
    if (TemPermissao(PermissaoForaDoPlano))
        return true;
    QString filial, codigo, permissoes;
    if (frmAutoriza)
        return frmAutoriza->AutorizaComPermissoes(filial, codigo, permissoes, PermissaoForaDoPlano, true) == 0;
    TfrmAutoriza autoriza(this);
    return autoriza.AutorizaComPermissoes(filial, codigo, permissoes, PermissaoForaDoPlano, true) == 0;
}
