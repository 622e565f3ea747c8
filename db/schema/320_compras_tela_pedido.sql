-- The purchase order screen's settings.
--
-- PRAZO_ENT_PEDIDO is a flag ('T': an order needs its delivery forecast), as PARC_PEDIDO is
-- ('T': an order needs its instalments); it was created as a number, which no program
-- wrote or read: a number stored there meant nothing and becomes no flag.
ALTER TABLE tt_cfg ALTER COLUMN prazo_ent_pedido TYPE char(1) USING NULL;
