CREATE TABLE lang_lookup_country (lid INTEGER, lang_id INTEGER, value TEXT, parent_lid INTEGER, order_id INTEGER)
DELETE FROM lang_lookup_country
INSERT INTO lang_lookup_country (lid, lang_id, value, parent_lid, order_id) VALUES (1, 1, 'Deutschland', 0, 1)
INSERT INTO lang_lookup_country (lid, lang_id, value, parent_lid, order_id) VALUES (1, 2, 'Germany', 0, 1)
INSERT INTO lang_lookup_country (lid, lang_id, value, parent_lid, order_id) VALUES (1, 3, 'Allemagne', 0, 1)
INSERT INTO lang_lookup_country (lid, lang_id, value, parent_lid, order_id) VALUES (1, 4, 'Германия', 0, 1)
